// The toolbar's member badges and their rules, the notices bell's texts and list line, the
// status bar's type names, and the new-project sheet's names and choices.
#include "WindowTestSupport.h"

#include "Main/MainHooks.h"
#include "Main/MainRules.h"
#include "Main/MainToolbar.h"
#include "Main/NewProjectSheet.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>

using namespace WindowTest;

namespace {

class MainToolbarTest : public Fixture {
protected:
  // Lets posted events run, so that what the model's setters and the closing sheet set off has
  // happened before a check. One pass may not do, because handling an event can post more.
  void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
};

// The id and name are the same in each project built here; just the diagrams differ, as the
// tooltip checks look titles up among them.
OpenedProject projectWith(const QList<CoreEngine::DiagramInfo>& diagrams) {
  OpenedProject p;
  p.id = QStringLiteral("p1");
  p.name = QStringLiteral("Shop");
  p.diagrams = diagrams;
  return p;
}

// The name is read as UTF-8 because the tests pass Korean titles, which Latin-1 would garble; the
// ids are plain ASCII.
CoreEngine::DiagramInfo diagram(const char* id, const char* name) {
  CoreEngine::DiagramInfo d;
  d.id = QString::fromLatin1(id);
  d.name = QString::fromUtf8(name);
  d.type = QStringLiteral("ERDiagram");
  return d;
}

} // namespace

TEST(MainToolbarRules, BadgeColoursHelpsBellAndTypeNames) {
  const struct {
    const char* color;
    QRgb rgb;
  } colours[] = {
      {"#E0457B", qRgb(0xE0, 0x45, 0x7B)},
      {"#ff8800", qRgb(0xFF, 0x88, 0x00)},
      {"#12345678", qRgb(0x34, 0x56, 0x78)}, // the low 24 bits
      {"#", qRgb(0x88, 0x88, 0x88)},
      {"", qRgb(0x88, 0x88, 0x88)},
      {"#zz1122", qRgb(0x88, 0x88, 0x88)},
      {"#1FFFFFFFF", qRgb(0x88, 0x88, 0x88)}, // more than 32 bits
  };
  // Text that is not a hex number of at most 32 bits gives the grey 0x888888. Eight digits still
  // read, less their top byte: 12345678 becomes 345678. Nine digits such as 1FFFFFFFF fall back to
  // grey and are not cut down to white.
  for (const auto& c : colours) EXPECT_EQ(MainRules::peerColor(QString::fromLatin1(c.color)), c.rgb) << c.color;

  // Two entries share the id d1, so the lookup has to choose: the tooltip must say 주문, not 둘째.
  const OpenedProject p = projectWith({diagram("d1", "주문"), diagram("d1", "둘째"), diagram("d2", "결제")});
  EXPECT_EQ(MainRules::peerHelp({QStringLiteral("x"), QStringLiteral("민지"), {}, QStringLiteral("d1")}, &p),
            QStringLiteral("민지 · 주문 — 누르면 그 다이어그램으로"))
      << "the first entry of the id";
  // An id the project does not hold drops the title together with its separator.
  EXPECT_EQ(MainRules::peerHelp({QStringLiteral("x"), QStringLiteral("민지"), {}, QStringLiteral("gone")}, &p),
            QStringLiteral("민지 — 누르면 그 다이어그램으로"));
  // A null project is allowed, and a member on no diagram gets the same text.
  EXPECT_EQ(MainRules::peerHelp({QStringLiteral("x"), QStringLiteral("민지"), {}, std::nullopt}, nullptr),
            QStringLiteral("민지 — 누르면 그 다이어그램으로"));

  EXPECT_EQ(MainRules::noticeTitle(0), QStringLiteral("알림"));
  EXPECT_EQ(MainRules::noticeTip(0), QStringLiteral("알림"));
  EXPECT_EQ(MainRules::noticeSymbol(0), QStringLiteral("bell"));
  // The count is written out in full, neither capped nor grouped; at zero the number goes and the
  // plain word stays.
  EXPECT_EQ(MainRules::noticeTitle(1234), QStringLiteral("알림 1234"));
  EXPECT_EQ(MainRules::noticeTip(1234), QStringLiteral("알림 — 안 읽은 것 1234"));
  EXPECT_EQ(MainRules::noticeSymbol(1), QStringLiteral("bell.badge.fill"));

  // The expected text goes through the machine's own time zone, so the check holds anywhere: in
  // UTC+9, 09:30Z reads 18:30.
  const QString local = QDateTime::fromString(QStringLiteral("2026-12-01T09:30:00Z"), Qt::ISODate)
                            .toLocalTime()
                            .toString(QStringLiteral("yyyy-MM-dd HH:mm"));
  EXPECT_EQ(MainRules::noticeLine(nlohmann::json::object()), QString());
  EXPECT_EQ(MainRules::noticeLine({{"createdOn", "2026-12-01T09:30:00.123Z"}}), local);
  // Rights in the share sheet's words; a code this version does not know stays as it came.
  EXPECT_EQ(MainRules::noticeLine({{"createdOn", "yesterday"}, {"body", {{"permissions", {"VIEW", "EDIT", "SAVE_OWNER"}}}}}),
            QStringLiteral("보기 · 편집 · 공유자 저장소에 저장"));
  EXPECT_EQ(MainRules::noticeLine({{"createdOn", "2026-12-01T09:30:00Z"}, {"body", {{"permissions", {"VIEW", "PRINT"}}}}}),
            local + QStringLiteral(" · 보기 · 인쇄"));
  EXPECT_EQ(MainRules::noticeLine({{"body", {{"permissions", {"SAVE_OWN", "STAMP"}}}}}), QStringLiteral("본인 저장소에 저장 · STAMP"));
  // One entry that is not text voids the whole list: the valid VIEW beside the 3 is not shown
  // either.
  EXPECT_EQ(MainRules::noticeLine({{"body", {{"permissions", {"VIEW", 3}}}}}), QString()) << "not all texts";
}

TEST_F(MainToolbarTest, BadgesShowWhileMembersArePresentAndGoToTheirDiagram) {
  auto model = window();
  MainHooks hooks;
  QMainWindow frame;
  // The frame owns the toolbar and is declared after the model and the hooks, so the toolbar is
  // destroyed before both.
  auto* toolbar = new MainToolbar(*model, hooks, &frame);
  frame.addToolBar(toolbar);
  frame.resize(1400, 80);
  frame.show();
  settle();
  // findChild also finds hidden widgets, so a null result means that the badges were not built,
  // not just that they are out of sight.
  EXPECT_FALSE(toolbar->findChild<QWidget*>(QStringLiteral("toolbar.peers"))) << "no members, no badges";
  EXPECT_FALSE(toolbar->findChild<QWidget*>(QStringLiteral("toolbar.notices"))) << "signed out, no bell";

  model->setDiagramId(QStringLiteral("d1"));
  // The second member has a colour that does not parse and no diagram, which covers the grey
  // fallback and the click that leads nowhere.
  model->setPeers({{QStringLiteral("c1"), QStringLiteral("민지"), QStringLiteral("#E0457B"), QStringLiteral("d2")},
                   {QStringLiteral("c2"), QStringLiteral("Jo"), QStringLiteral("nonsense"), std::nullopt}});
  settle();
  auto* minji = toolbar->findChild<QAbstractButton*>(QStringLiteral("peer.c1"));
  auto* jo = toolbar->findChild<QAbstractButton*>(QStringLiteral("peer.c2"));
  ASSERT_TRUE(minji && jo);
  EXPECT_EQ(minji->size(), QSize(22, 22));
  // QRect::right() is left + width - 1, hence the extra 1. With the first badge at 0 its right is
  // 21; the next starts at 18, and 18 - 21 - 1 = -4.
  EXPECT_EQ(jo->geometry().left() - minji->geometry().right() - 1, -4) << "neighbours overlap by 4";
  EXPECT_EQ(minji->toolTip(), QStringLiteral("민지 — 누르면 그 다이어그램으로"));
  const QImage face = minji->grab().toImage();
  // The sampled point is halfway down the 22 pixel badge and well left of its centre.
  EXPECT_EQ(face.pixelColor(4, 11).rgb(), qRgb(0xE0, 0x45, 0x7B));
  EXPECT_EQ(jo->grab().toImage().pixelColor(4, 11).rgb(), qRgb(0x88, 0x88, 0x88));

  // This click comes first, while d1 is still shown; after the other badge's click the diagram
  // would be d2.
  QTest::mouseClick(jo, Qt::LeftButton);
  EXPECT_EQ(model->diagramId(), QStringLiteral("d1")) << "a member on no diagram goes nowhere";
  QTest::mouseClick(minji, Qt::LeftButton);
  EXPECT_EQ(model->diagramId(), QStringLiteral("d2"));

  model->setPeers({});
  settle();
  EXPECT_FALSE(toolbar->findChild<QWidget*>(QStringLiteral("toolbar.peers")));
}

TEST_F(MainToolbarTest, TheNewProjectSheetSendsTheTrimmedProposalAndClosesAtOnce) {
  const struct {
    const char* name;
    const char* diagram;
    const char* sent;
  } names[] = {
      {"Sales", "", "Sales ERD"},
      {"  Sales\t", " \t ", "Sales ERD"},
      {"Sales", "  주문 ERD ", "주문 ERD"},
      {"   ", "", "새 프로젝트 ERD"},
      {"Sales\n", "", "Sales\n ERD"}, // a line break is not a blank
  };
  // A diagram name that is not blank wins, trimmed. Otherwise the trimmed project name gets " ERD"
  // added, and a blank project name is replaced by 새 프로젝트 first.
  for (const auto& n : names)
    EXPECT_EQ(NewProjectSheet::erd(QString::fromUtf8(n.name), QString::fromUtf8(n.diagram)), QString::fromUtf8(n.sent))
        << n.name;
  // Trimming covers Unicode blanks such as the ideographic and the no-break space, and leaves
  // those inside the text.
  EXPECT_EQ(NewProjectSheet::trimmed(QStringLiteral("\u3000a b\u00A0")), QStringLiteral("a b"));

  auto model = window();
  QWidget host;
  auto* sheet = new NewProjectSheet(*model, {}, &host);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  // The sheet deletes itself on closing, so the raw pointer must not be used after that; the
  // QPointer turns null instead.
  QPointer<NewProjectSheet> alive(sheet);
  sheet->show();
  auto* name = sheet->findChild<QLineEdit*>(QStringLiteral("newProject.name"));
  auto* create = sheet->findChild<QPushButton*>(QStringLiteral("newProject.create"));
  auto* diagramField = sheet->findChild<QLineEdit*>(QStringLiteral("newProject.diagram"));
  ASSERT_TRUE(name && create && diagramField);
  EXPECT_EQ(name->text(), QStringLiteral("새 프로젝트"));
  EXPECT_EQ(sheet->findChild<QLineEdit*>(QStringLiteral("newProject.model"))->text(), QStringLiteral("Data Model"));
  EXPECT_EQ(sheet->database(), 256);
  // A blank name blocks creation, yet the placeholder still shows the name erd() would give.
  name->setText(QStringLiteral("  "));
  EXPECT_FALSE(create->isEnabled());
  EXPECT_EQ(diagramField->placeholderText(), QStringLiteral("새 프로젝트 ERD"));
  QTest::keyClick(name, Qt::Key_Return);
  EXPECT_TRUE(alive && alive->isVisible()) << "Return with a blank name does nothing";
  name->setText(QStringLiteral("Sales"));
  EXPECT_TRUE(create->isEnabled());
  EXPECT_EQ(diagramField->placeholderText(), QStringLiteral("Sales ERD"));
  QTest::mouseClick(sheet->findChild<QAbstractButton*>(QStringLiteral("newProject.db.16")), Qt::LeftButton);
  EXPECT_EQ(sheet->database(), 16);

  // Signed out, the window model refuses; the sheet has gone all the same.
  QTest::mouseClick(create, Qt::LeftButton);
  // Delete-on-close is carried out by a posted event, so the sheet is gone only once events have
  // run.
  settle();
  EXPECT_FALSE(alive);
  EXPECT_EQ(model->error(), QStringLiteral("로그인한 뒤 쓸 수 있습니다."));
}
