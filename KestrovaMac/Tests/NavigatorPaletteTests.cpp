// The floating tool palette: its groups and tips, single and double clicks through the window
// model, the drag threshold and what a drag carries, collapsing. Drops onto the canvas are in the
// window road tests, with the real server.
#include "CommandTestSupport.h"

#include "Canvas/DiagramCanvas.h"
#include "Navigator/NotationPalette.h"

#include <QFrame>
#include <QLabel>
#include <QMimeData>
#include <QTest>
#include <QToolButton>

namespace {

// Checks the tool palette at two levels: the grouping and tip rules over hand-made tools, and the
// widget itself with mouse events sent to its rows. A click on a row ends up as the active tool of
// the window model, so the widget tests read m->tool() for the id and for whether it is sticky.
// The fixture loads the palette for an ER diagram before it builds the view, and rows are then
// looked up by tool identity. A tool made without an id stands for one that cannot be used yet,
// and its identity is "later:" followed by its vp.
CoreEngine::Tool tool(const char* id, const char* group, const char* mode = "place") {
  CoreEngine::Tool t;
  if (id) t.tool = QString::fromLatin1(id);
  t.label = QStringLiteral("L-") + QString::fromLatin1(id ? id : "none");
  t.vp = QStringLiteral("Vp");
  t.group = QString::fromLatin1(group);
  t.mode = QString::fromLatin1(mode);
  return t;
}

QStringList identities(const QList<CoreEngine::Tool>& tools) {
  QStringList out;
  for (const auto& t : tools) out << t.identity();
  return out;
}

} // namespace

TEST(PaletteRules, GroupsKeepTheirOrderAndLeaveOutOthersAndEmptyOnes) {
  const QList<CoreEngine::Tool> palette{tool("b", "draw"), tool("a", "diagram"), tool("x", "hidden"),
                                        tool(nullptr, "diagram"), tool("c", "draw")};
  // Of the five tools, x is dropped with its hidden group. The diagram group comes out ahead of
  // the draw group although a draw tool leads the input.
  const auto groups = PaletteRules::groups(palette);
  ASSERT_EQ(groups.size(), 2) << "no common tools: no such group";
  // The diagram group carries an empty title. Inside a group the input order stays, so a comes
  // before the tool without an id.
  EXPECT_EQ(groups[0].first, QString());
  EXPECT_EQ(identities(groups[0].second), (QStringList{QStringLiteral("a"), QStringLiteral("later:Vp")}));
  EXPECT_EQ(groups[1].first, QStringLiteral("그리기"));
  EXPECT_EQ(identities(groups[1].second), (QStringList{QStringLiteral("b"), QStringLiteral("c")}));
  EXPECT_TRUE(PaletteRules::groups({tool("a", "diagram")}).value(0).first.isEmpty());

  EXPECT_EQ(PaletteRules::tip(tool("a", "diagram")),
            QStringLiteral("L-a (Vp) — 누르고 종이를 누르거나, 종이로 끌어다 놓기 · 두 번 누르면 계속 쓰기"));
  EXPECT_EQ(PaletteRules::tip(tool("a", "diagram", "connect")), QStringLiteral("L-a (Vp) — 누르고 두 요소를 차례로 · 두 번 누르면 계속 쓰기"));
  // The pick tip leaves out the vp in brackets that the place and connect tips show.
  EXPECT_EQ(PaletteRules::tip(tool("cursor", "diagram", "pick")), QStringLiteral("L-cursor — Esc"));
  // The mode here is still place, so it is the missing id alone that selects this text.
  EXPECT_EQ(PaletteRules::tip(tool(nullptr, "diagram")), QStringLiteral("L-none (Vp) — Kestrova 에서는 아직 만들 수 없습니다"));
}

class Palette : public CommandTest::Window {
protected:
  void SetUp() override {
    CommandTest::Window::SetUp();
    showFirst("ERDiagram");
    WindowTest::run(m->loadPalette());
    // A fatal failure in SetUp keeps gtest from running the test body, so the tests can rely on a
    // palette with tools.
    ASSERT_FALSE(m->palette().isEmpty());
    view = std::make_unique<NotationPalette>(*m);
    view->resize(NotationPalette::expandedWidth, 700);
    view->show();
  }
  // The first usable tool of a mode.
  QString first(const char* mode) const {
    // Skips tools without an id and the cursor. The result is empty when nothing fits, which is
    // why callers check it before looking up a row.
    for (const auto& t : m->palette())
      if (t.tool && t.mode == QLatin1String(mode) && *t.tool != QLatin1String("cursor")) return *t.tool;
    return {};
  }
  PaletteRow* row(const QString& id) const { return view->row(id); }

  std::unique_ptr<NotationPalette> view;
};

TEST_F(Palette, ClicksPickForOneUseKeepWithADoubleClickAndTurnOff) {
  const QString place = first("place");
  ASSERT_FALSE(place.isEmpty());
  PaletteRow* r = row(place);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->objectName(), QStringLiteral("palette.") + place);

  QTest::mouseClick(r, Qt::LeftButton);
  ASSERT_TRUE(m->tool());
  EXPECT_EQ(m->tool()->id, place);
  EXPECT_FALSE(m->tool()->sticky);
  QTest::mouseClick(r, Qt::LeftButton); // the active tool, once more: back to selection
  EXPECT_FALSE(m->tool());

  // With before set, the row is clicked twice ahead of the double click: the first click activates
  // the tool and the second turns it off, as checked above. The double click must leave the tool
  // sticky from there too.
  for (bool before : {false, true}) {
    if (before) QTest::mouseClick(r, Qt::LeftButton);
    QTest::mouseClick(r, Qt::LeftButton);
    QTest::mouseDClick(r, Qt::LeftButton);
    ASSERT_TRUE(m->tool()) << before;
    EXPECT_EQ(m->tool()->id, place);
    EXPECT_TRUE(m->tool()->sticky) << "a double click keeps the tool whether or not it was active";
    // Escape on the canvas cancels it.
    WindowTest::run(m->toolEvent(ToolEvent{.kind = ToolEvent::Cancel}));
    EXPECT_FALSE(m->tool());
  }
}

TEST_F(Palette, OnlyAPlaceToolDragsAndOnlyPastFourPixels) {
  const QString place = first("place");
  const QString connect = first("connect");
  ASSERT_FALSE(connect.isEmpty());
  // The threshold is on the sum of both offsets: (2, 2) gives 4 and stays a click, (3, 2) gives 5
  // and drags, though its straight distance is only about 3.6. The connect tool moves 20 and still
  // does not drag.
  const struct {
    QString id;
    int dx, dy;
    bool drags;
  } cases[] = {{place, 2, 2, false}, {place, 3, 2, true}, {connect, 20, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id.toStdString() + " " + std::to_string(c.dx + c.dy));
    // Starts from no tool, because a click on a tool left active by the previous case would turn
    // it off and upset the last check.
    m->setTool(std::nullopt);
    PaletteRow* r = row(c.id);
    ASSERT_TRUE(r);
    QStringList dragged;
    // Takes the place of a real drag, which would wait for a drop. The handler receives the mime
    // data and has to delete it.
    r->drag = [&](QMimeData* mime) {
      dragged << QString::fromUtf8(mime->data(DiagramCanvas::toolMimeType()));
      EXPECT_FALSE(mime->hasText()) << "nothing another application would take";
      delete mime;
    };
    const QPoint at(20, 10);
    QTest::mousePress(r, Qt::LeftButton, {}, at);
    // The move itself has no button of its own; the left button is passed as held, which is what
    // tells a drag from mere hovering.
    QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(c.dx, c.dy)), r->mapToGlobal(QPointF(at + QPoint(c.dx, c.dy))),
                     Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(r, &move);
    QTest::mouseRelease(r, Qt::LeftButton, {}, at + QPoint(c.dx, c.dy));
    EXPECT_EQ(dragged, c.drags ? QStringList{c.id} : QStringList());
    // Without a drag the release completes a click and sets the tool, for the connect tool as
    // well.
    EXPECT_EQ(m->tool().has_value(), !c.drags) << "a drag is no click";
  }
}

TEST_F(Palette, ALaterToolIsInertAndCollapsingNarrowsThePaletteAndSticks) {
  QList<CoreEngine::Tool> tools = m->palette();
  tools << tool(nullptr, "diagram");
  // The view follows the model's new palette, so the added tool has a row at once, found by its
  // identity as it has no id.
  m->setPalette(tools);
  PaletteRow* later = row(QStringLiteral("later:Vp"));
  ASSERT_TRUE(later);
  QTest::mouseClick(later, Qt::LeftButton);
  QTest::mouseDClick(later, Qt::LeftButton);
  EXPECT_FALSE(m->tool());

  EXPECT_EQ(view->width(), NotationPalette::expandedWidth);
  auto* collapse = view->findChild<QToolButton*>(QStringLiteral("palette.collapse"));
  ASSERT_TRUE(collapse);
  // The tip names what the next click will do, not the present state, so it changes together with
  // the width.
  EXPECT_EQ(collapse->toolTip(), QStringLiteral("아이콘만"));
  collapse->click();
  EXPECT_EQ(view->width(), NotationPalette::collapsedWidth);
  EXPECT_EQ(collapse->toolTip(), QStringLiteral("이름까지 보기"));
  // The group labels have to be gone from the widget tree, since findChildren would still find
  // hidden ones. Dividers part the groups instead.
  EXPECT_TRUE(view->findChildren<QLabel*>(QStringLiteral("palette.group")).isEmpty());
  EXPECT_FALSE(view->findChildren<QFrame*>(QStringLiteral("palette.divider")).isEmpty());
  // A second palette on the same model starts collapsed without being told, so the state does not
  // live in the first widget.
  NotationPalette again(*m);
  EXPECT_TRUE(again.collapsed()) << "kept in the settings";
}
