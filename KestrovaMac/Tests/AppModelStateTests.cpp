// The window model's own state: the stored layout, change-only signals and the side effects of
// assignments.
#include "WindowTestSupport.h"

#include <QSignalSpy>
#include <QTest>

using namespace WindowTest;

namespace {
// Assignments on a window model are checked for what they do besides storing a value: signals
// sent, settings written, other fields cleared. The models are built directly on the fixture's
// account, with no project opened. Layout travels from one model to the next through QSettings, so
// a second model in a test plays the next window, and stored values must be in place before a
// model is built. Signal spies and a counting live connection tell real changes from repeated
// ones.
class AppModelState : public Fixture {};
} // namespace

TEST_F(AppModelState, EmptySettingsGiveTheDefaultLayout) {
  AppModel m(*account);
  EXPECT_TRUE(m.navigatorShown());
  EXPECT_TRUE(m.listShown());
  EXPECT_FALSE(m.inspectorShown());
  EXPECT_FALSE(m.listByModel());
  EXPECT_EQ(m.navigatorWidth(), 270);
  EXPECT_EQ(m.listWidth(), 300);
  EXPECT_EQ(m.inspectorWidth(), 320);
  EXPECT_EQ(m.docWidth(), 420);
  EXPECT_EQ(m.zoom(), 100);
  EXPECT_EQ(m.navigator(), AppModel::NavigatorTab::projects);
  EXPECT_EQ(m.ribbonTab(), AppModel::RibbonTab::project);
  EXPECT_EQ(m.inspectorTab(), AppModel::InspectorTab::element);
  EXPECT_EQ(m.menuState(), MenuFlags{});
}

TEST_F(AppModelState, StoredLayoutIsReadWithItsFallbacks) {
  {
    QSettings s;
    // Widths outside their range are moved to its nearest end: 100 is read as 200, and 1,000 for
    // the description column as 760. The text stored for the list still leaves it shown, while the
    // valid `false` below overrides the navigator's default.
    s.setValue("kestrova.columns.navigatorWidth", 100.0);
    s.setValue("kestrova.columns.docWidth", 1000.0);
    s.setValue("kestrova.columns.list", QStringLiteral("text"));
    s.setValue("kestrova.columns.navigator", false);
  }
  AppModel m(*account);
  EXPECT_EQ(m.navigatorWidth(), 200);
  EXPECT_EQ(m.docWidth(), 760);
  EXPECT_TRUE(m.listShown());
  EXPECT_FALSE(m.navigatorShown());
}

TEST_F(AppModelState, SwitchesAreWrittenOnEveryAssignmentWidthsOnlyWhenKept) {
  AppModel m(*account);
  QSignalSpy shown(&m, &AppModel::navigatorShownChanged);
  m.setNavigatorShown(true); // unchanged: no signal, still written
  EXPECT_EQ(shown.count(), 0);
  EXPECT_TRUE(QSettings().contains("kestrova.columns.navigator"));
  // A new width stays in the model until `keepColumnWidths` stores it, unlike the switches, which
  // are written at once.
  m.setNavigatorWidth(333);
  EXPECT_FALSE(QSettings().contains("kestrova.columns.navigatorWidth"));
  m.keepColumnWidths();
  EXPECT_EQ(QSettings().value("kestrova.columns.navigatorWidth").toDouble(), 333);
  // Hides the navigator and keeps the list. This is the first real change of the switch, so the
  // spy goes from 0 to 1.
  m.setColumns(AppModel::Columns::doubleColumn);
  EXPECT_FALSE(m.navigatorShown());
  EXPECT_TRUE(m.listShown());
  EXPECT_EQ(shown.count(), 1);
  AppModel next(*account);
  EXPECT_FALSE(next.navigatorShown()) << "a new window starts with the layout left behind";
  EXPECT_EQ(next.navigatorWidth(), 333);
}

TEST_F(AppModelState, SideEffectsOfAssignments) {
  AppModel m(*account);
  m.setInspectedNode(QStringLiteral("n1"));
  m.setSelectedShape(QStringLiteral("s1"));
  EXPECT_EQ(m.inspectedNode(), std::nullopt);
  m.setInspectedNode(QStringLiteral("n2"));
  QSignalSpy selected(&m, &AppModel::selectedShapeChanged);
  m.setSelectedShape(QStringLiteral("s1")); // the same id: clears the node, no signal
  EXPECT_EQ(m.inspectedNode(), std::nullopt);
  EXPECT_EQ(selected.count(), 0);
  // Clearing the selection leaves the inspected node alone; only assigning a shape id resets it.
  m.setInspectedNode(QStringLiteral("n3"));
  m.setSelectedShape(std::nullopt);
  EXPECT_EQ(m.inspectedNode(), QStringLiteral("n3"));

  // Editing has to be on first: tool, hint and a running rename are ended by the step from on to
  // off, so the second `setEditing(false)` signals nothing more.
  m.setEditing(true);
  m.setTool(ToolState{QStringLiteral("one-many"), QStringLiteral("line")});
  m.setToolHint(QStringLiteral("hint"));
  QSignalSpy renames(&m, &AppModel::endRename);
  m.setEditing(false);
  EXPECT_EQ(m.tool(), std::nullopt);
  EXPECT_EQ(m.toolHint(), std::nullopt);
  EXPECT_EQ(renames.count(), 1);
  m.setEditing(false);
  EXPECT_EQ(renames.count(), 1);

  QSignalSpy opened(&m, &AppModel::openedChanged);
  m.setOpened(std::nullopt);
  EXPECT_EQ(opened.count(), 1) << "a record without equality signals every assignment";
}

namespace {
// Takes the place of the live connection and counts calls without looking at their arguments.
struct Presence : WindowLive {
  int sent = 0;
  bool stopped = false;
  void stop() override { stopped = true; }
  void setPresence(const std::optional<QString>&, const QStringList&, const std::optional<QPointF>&) override { ++sent; }
};
} // namespace

TEST_F(AppModelState, PresenceGoesOnlyOnRealChanges) {
  AppModel m(*account);
  auto live = std::make_shared<Presence>();
  m.live = live;
  m.setDiagramId(QStringLiteral("d1"));
  m.setDiagramId(QStringLiteral("d1"));
  EXPECT_EQ(live->sent, 1);
  // The count goes from 1 to 2 for the first list, stays for the same list again, and reaches 3
  // for the reversed one: order is part of the value.
  m.setChosenShapes({QStringLiteral("a"), QStringLiteral("b")});
  m.setChosenShapes({QStringLiteral("a"), QStringLiteral("b")});
  m.setChosenShapes({QStringLiteral("b"), QStringLiteral("a")});
  EXPECT_EQ(live->sent, 3);
  // The shape is already among the chosen ones, so it is listed once and the chosen order stays.
  m.setSelectedShape(QStringLiteral("a"));
  EXPECT_EQ(m.selectionShapes(), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
}

TEST_F(AppModelState, ColorsKeyAndThemeGoThroughTheAccount) {
  AppModel m(*account);
  account->setComments(true);
  EXPECT_EQ(m.colorsKey(), QStringLiteral("adapt|adapt|adapt|true"));
  // A known starting point, so that one step of the cycle has a definite result: from "system" to
  // "light".
  account->setTheme(QStringLiteral("system"));
  m.cycleTheme();
  EXPECT_EQ(account->theme(), QStringLiteral("light"));
  EXPECT_EQ(m.colorScheme(), QStringLiteral("light"));
  EXPECT_EQ(QSettings().value("kestrova.theme").toString(), QStringLiteral("light"));
}

TEST_F(AppModelState, NoticeClearsItselfUnlessReplaced) {
  AppModel m(*account);
  m.say(QStringLiteral("A"));
  m.say(QStringLiteral("B"));
  EXPECT_EQ(m.notice(), QStringLiteral("B"));
  // `qWait` keeps the event loop running, which a timed clearing needs; a plain sleep would block
  // it. The wait has to be longer than a notice stays up.
  QTest::qWait(3200);
  EXPECT_EQ(m.notice(), std::nullopt);
}
