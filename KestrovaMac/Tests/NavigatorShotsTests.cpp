// The navigator's tabs, the inspector on a table, a class and a lifeline, the quick editor and
// the tool palette, in light and dark, drawn on the real core to build/shots/ for looking at.
#include "CommandTestSupport.h"
#include "ViewsTestSupport.h"

#include "Main/GlassPane.h"
#include "Navigator/InlineForm.h"
#include "Forms/InspectorPanel.h"
#include "Navigator/NotationPalette.h"
#include "Navigator/NavigatorColumn.h"

#include <QFrame>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QTest>

using namespace CommandTest;

namespace {

// Draws the navigator, the inspector, the quick editor and the palette into PNG files, in a light
// and a dark pass. The assertions cover that the data was there and that the picture could be
// saved; how it looks is left to the eye. Data from the core is mostly fetched ahead of the theme
// callback, while the widgets are built inside it so that they start out in the theme being drawn.
// Views of a common size go through shoot(), and the small forms and the palette are grabbed at
// sizes of their own.
class Shots : public Window {
protected:
  void shoot(QWidget& view, const QString& file) {
    view.resize(300, 640);
    view.setAutoFillBackground(true);
    view.show();
    // Gives layouts and delayed updates time to finish, since grab() draws the widget as it stands
    // at that moment.
    QTest::qWait(50);
    QCoreApplication::processEvents();
    EXPECT_TRUE(view.grab().save(ViewsTest::shots() + QLatin1Char('/') + file + QStringLiteral(".png")));
  }
};

} // namespace

TEST_F(Shots, NavigatorTabs) {
  // Emptied first, so that the projects tab shows just the open project and not what was opened
  // before it.
  account->setRecent({});
  m->remember(m->opened()->id, QStringLiteral("shop"), std::nullopt);
  // This flips the pin instead of setting it, so it has to run once, outside the callback. Inside,
  // the second theme would take the pin off again.
  m->togglePin(m->opened()->id);
  ViewsTest::inBothThemes([&](bool, const QString& theme) {
    NavigatorColumn column(*m, {});
    m->setNavigator(AppModel::NavigatorTab::projects);
    shoot(column, QStringLiteral("navigator-projects-") + theme);
    m->setNavigator(AppModel::NavigatorTab::model);
    WindowTest::run(m->expandTree());
    shoot(column, QStringLiteral("navigator-model-") + theme);
    m->setNavigator(AppModel::NavigatorTab::find);
    m->setFindQuery(QStringLiteral("in"));
    // The search answers later; without the wait the picture would show the tab before its
    // results.
    QTRY_VERIFY(m->found().has_value());
    shoot(column, QStringLiteral("navigator-find-") + theme);
    // Diagrams of five kinds, each beside its kind's icon.
    m->setFindQuery(QStringLiteral("주문"));
    // The answer to the former query may still be in place, so having some result is not enough.
    // Five diagrams tell the new answer from the old one.
    QTRY_VERIFY(m->found() && m->found()->diagrams.size() >= 5);
    shoot(column, QStringLiteral("navigator-find-diagrams-") + theme);
    // Puts the first query back, so that the pass for the next theme does not begin with the
    // diagram search.
    m->setFindQuery(QStringLiteral("in"));
  });
}

TEST_F(Shots, InspectorOnATableAClassAndALifeline) {
  showFirst("ERDiagram");
  const struct {
    const char* name;
    const char* type;
    const char* file;
  } cases[] = {{"customer", "DBTable", "table"}, {"Invoice", "Class", "class"}, {"WebShop", "InteractionLifeLine", "lifeline"}};
  for (const auto& c : cases) {
    const auto found = element(c.name, c.type);
    ASSERT_TRUE(found) << c.name;
    // Each element is inspected once and both themes draw the same answer. The panel is made after
    // the answer is in, so it has to fill itself from the model's present state.
    m->setInspectedNode(found->id);
    WindowTest::run(m->inspect());
    ViewsTest::inBothThemes([&](bool, const QString& theme) {
      InspectorPanel panel(*m);
      shoot(panel, QStringLiteral("inspector-%1-%2").arg(QLatin1String(c.file), theme));
    });
  }
  // The diagrams a class appears on, each with its kind's icon and name.
  m->setInspectorTab(AppModel::InspectorTab::diagrams);
  m->setInspectedNode(element("Invoice", "Class")->id);
  WindowTest::run(m->inspect());
  ViewsTest::inBothThemes([&](bool, const QString& theme) {
    InspectorPanel panel(*m);
    shoot(panel, QStringLiteral("inspector-class-diagrams-") + theme);
  });
  // Back to the element tab, as the tab is kept in the model and would otherwise carry over to the
  // empty panel.
  m->setInspectorTab(AppModel::InspectorTab::element);
  m->setInspected(std::nullopt);
  ViewsTest::inBothThemes([&](bool, const QString& theme) {
    InspectorPanel panel(*m);
    shoot(panel, QStringLiteral("inspector-empty-") + theme);
  });
}

TEST_F(Shots, QuickEditorAndToolPalette) {
  const QString diagram = showFirst("ERDiagram");
  const auto table = element("customer", "DBTable");
  // The table's first appearance is needed as well, because the row below is asked for by diagram
  // and shape.
  ASSERT_TRUE(table && table->first);
  const auto columns = WindowTest::run(m->engine()->columns(table->id));
  // Two layers are checked before use, the result of the call and the optional answer within it,
  // and then that there is a first column to edit.
  ASSERT_TRUE(columns && *columns && !(*columns)->columns.isEmpty());
  const auto row = WindowTest::run(m->engine()->inlineRow(diagram, table->first->shapeId, (*columns)->columns.first().id, m->view()));
  ASSERT_TRUE(row && *row);
  // The operation and note forms are written out by hand, while the column form above comes from
  // the core. The decoded object is copied, so it outlives the temporary it was taken from.
  const JSONValue::Object operation = *JSONValue::decode({{"kind", "operation"}, {"node", "o"}, {"text", "total"},
                                                          {"visibility", 0}, {"parameters", "currency : String"},
                                                          {"returnType", "Money"}}).object();
  const JSONValue::Object note = *JSONValue::decode({{"kind", "note"}, {"node", "n"}, {"text", "주문은 결제 뒤에 확정됩니다."}}).object();
  WindowTest::run(m->loadPalette());
  ViewsTest::inBothThemes([&](bool, const QString& theme) {
    const std::pair<const char*, const JSONValue::Object*> forms[] = {{"column", &**row}, {"operation", &operation}, {"note", &note}};
    for (const auto& [name, form] : forms) {
      QFrame frame;
      frame.setFrameShape(QFrame::StyledPanel);
      auto* layout = new QVBoxLayout(&frame);
      layout->setContentsMargins(8, 8, 8, 8);
      // The layout belongs to the frame and makes the form its child, so the frame deletes the
      // form when the pass ends.
      layout->addWidget(new InlineForm(*form, *m, (*columns)->types, [] {}));
      frame.setAutoFillBackground(true);
      frame.show();
      // Shrinks the frame to what the form asks for, so the picture shows its natural size.
      frame.adjustSize();
      QTest::qWait(50);
      EXPECT_TRUE(frame.grab().save(ViewsTest::shots() + QStringLiteral("/inline-%1-%2.png").arg(QLatin1String(name), theme)));
    }
    for (bool collapsed : {false, true}) {
      GlassPane pane(12);
      auto* layout = new QVBoxLayout(&pane);
      layout->setContentsMargins(0, 0, 0, 0);
      auto* palette = new NotationPalette(*m, &pane);
      // Set in both passes, because a new palette starts from the collapsed state kept in the
      // settings. It comes before the resize below, which reads the width.
      palette->setCollapsed(collapsed);
      layout->addWidget(palette);
      for (const auto& t : m->palette())
        if (t.tool && *t.tool != QLatin1String("cursor")) {
          m->paletteClick(*t.tool, 2); // a kept tool shows its pin
          break;
        }
      // The height follows the palette up to a limit: a hint of 400 stays 400, while 900 is cut to
      // 620.
      pane.resize(palette->width(), std::min(620, palette->sizeHint().height()));
      pane.show();
      QTest::qWait(50);
      EXPECT_TRUE(pane.grab().save(ViewsTest::shots() +
                                   QStringLiteral("/palette-%1-%2.png").arg(collapsed ? QStringLiteral("icons") : QStringLiteral("names"), theme)));
      // Drops the kept tool, so that the next palette is not built with a tool already active.
      m->setTool(std::nullopt);
    }
  });
}
