// The project window's frame without a project: the start page in the centre, the title, the
// notice pill, the sheet routing, and the toolbar's switches.
#include "WindowTestSupport.h"

#include "Main/DiagramPane.h"
#include "Main/InspectorFollow.h"
#include "Main/MainView.h"
#include "Navigator/ProjectNavigator.h"

#include <QLabel>
#include <QMainWindow>
#include <QWindow>
#include <QMenuBar>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <QCoro/QCoroSignal>

using namespace WindowTest;

namespace {

class MainViewFrame : public Fixture {
protected:
  void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
};

} // namespace

// A notice stands on one line wherever the diagram's area holds it with a little room at its
// sides: the window narrowed step by step, the edit mode's hint never wraps while it fits.
TEST_F(MainViewFrame, ANoticeTheAreaHoldsStandsOnOneLine) {
  AppModel model(*account);
  QMainWindow window;
  MainView view(model, window);
  window.resize(1024, 700);
  window.show();
  settle();
  auto* text = view.pane().findChild<QLabel*>(QStringLiteral("notice.text"));
  auto* middle = view.pane().findChild<QWidget*>(QStringLiteral("diagram.middle"));
  ASSERT_TRUE(text && middle);
  model.setNotice(QStringLiteral("편집 모드 — 노테이션 패널 · 끌어 옮기기 · ⌫ · 두 번 눌러 이름"));
  settle();
  // The text, the pill's padding (14 each side) and 8 of room each side.
  const int needed = text->fontMetrics().horizontalAdvance(text->text()) + 2 * 14 + 2 * 8;
  int tried = 0;
  for (int width = 1024; width > 300; width -= 4) {
    window.resize(width, 700);
    settle();
    if (middle->width() < needed) break;
    ++tried;
    EXPECT_LT(text->height(), 2 * text->fontMetrics().lineSpacing())
        << "area " << middle->width() << ", text " << text->width() << "×" << text->height();
  }
  EXPECT_GT(tried, 0);
}

TEST_F(MainViewFrame, StartPageTitleNoticesAndSheets) {
  AppModel model(*account);
  QMainWindow window;
  MainView view(model, window);
  int shown = 0;
  view.hooks.sheets.insert(QStringLiteral("renameDiagram"), [&](QWidget*, AppModel& m) {
    ++shown;
    m.setDialog(std::nullopt);
  });
  window.resize(1024, 700);
  window.show();
  settle();
  EXPECT_EQ(view.pane().centre(), QStringLiteral("start"));
  EXPECT_EQ(window.windowHandle()->title(), QStringLiteral("Kestrova")); // as the title bar shows it
  EXPECT_FALSE(window.menuBar()->actions().isEmpty());

  // An error shows in the pill in red; a notice alone in the text colour; neither, no pill.
  auto* pill = view.pane().findChild<QWidget*>(QStringLiteral("notice"));
  auto* text = view.pane().findChild<QLabel*>(QStringLiteral("notice.text"));
  model.setNotice(QStringLiteral("saved"));
  model.setError(QStringLiteral("failed"));
  settle();
  EXPECT_TRUE(pill->isVisible());
  EXPECT_EQ(text->text(), QStringLiteral("failed"));
  EXPECT_EQ(text->palette().color(QPalette::WindowText), QColor(0xD7, 0x3A, 0x3A));
  model.setError(std::nullopt);
  settle();
  EXPECT_EQ(text->text(), QStringLiteral("saved"));
  EXPECT_NE(text->palette().color(QPalette::WindowText), QColor(0xD7, 0x3A, 0x3A));
  model.setNotice(std::nullopt);
  settle();
  EXPECT_FALSE(pill->isVisible());

  // A dialog identity with a payload goes to the sheet of its case; one without a sheet is dropped.
  model.setDialog(QStringLiteral("renameDiagram:d1"));
  settle();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(model.dialog(), std::nullopt);
  model.setDialog(QStringLiteral("history"));
  settle();
  EXPECT_EQ(model.dialog(), std::nullopt);

  // The toolbar: the inspector switch, the column fold, the tabs, the theme.
  auto* inspector = window.findChild<QToolButton*>(QStringLiteral("inspector.toggle"));
  ASSERT_TRUE(inspector);
  const bool was = model.inspectorShown();
  inspector->click();
  EXPECT_EQ(model.inspectorShown(), !was);
  model.setNavigatorShown(true);
  model.setListShown(false);
  settle();
  window.findChild<QToolButton*>(QStringLiteral("toolbar.columns"))->click();
  EXPECT_FALSE(model.navigatorShown() || model.listShown());
  settle();
  window.findChild<QToolButton*>(QStringLiteral("toolbar.columns"))->click();
  EXPECT_TRUE(model.navigatorShown() && model.listShown());
  settle();
  window.findChild<QToolButton*>(QStringLiteral("ribbon.tab.2"))->click();
  EXPECT_EQ(model.ribbonTab(), AppModel::RibbonTab::tools);
  settle();
  EXPECT_TRUE(view.pane().findChild<QWidget*>(QStringLiteral("ribbon.DB")));
  account->setTheme(QStringLiteral("other"));
  settle();
  auto* theme = window.findChild<QToolButton*>(QStringLiteral("theme"));
  EXPECT_EQ(theme->text(), QStringLiteral("시스템"));
  theme->click();
  EXPECT_EQ(account->theme(), QStringLiteral("system"));
  // Signed out: no account menu, and the edit switch is off.
  EXPECT_FALSE(window.findChild<QToolButton*>(QStringLiteral("account.menu")));
  EXPECT_FALSE(window.findChild<QToolButton*>(QStringLiteral("toolbar.edit"))->isEnabled());
}

TEST_F(MainViewFrame, TheStartPageTheRecentMenuAndTheNavigatorFollowTheServerLists) {
  // Two server projects and a file opened earlier; the server lists, once fetched, hold only one
  // of the projects: the other leaves the page and the menu although the recent list is unchanged.
  QList<RecentFile> list;
  for (const char* id : {"gone", "stays"}) {
    RecentFile e;
    e.kind = RecentFile::Kind::server;
    e.id = QString::fromLatin1(id);
    e.name = QStringLiteral("<b>%1</b>").arg(e.id); // a name that looks like markup is shown as written
    e.at = QDateTime::currentDateTimeUtc().addSecs(-60);
    list << e;
  }
  RecentFile file;
  file.kind = RecentFile::Kind::local;
  file.id = files.filePath(QStringLiteral("shop.vpp"));
  file.name = QStringLiteral("shop");
  file.at = QDateTime::currentDateTimeUtc().addSecs(-60);
  list << file;
  account->setRecent(list);
  AppModel model(*account);
  QMainWindow window;
  MainView view(model, window);
  auto* navigator = new ProjectNavigator(model, {});
  view.setLeading(navigator);
  window.resize(1024, 700);
  window.show();
  settle();
  auto shown = [&](const QString& id) {
    const bool row = view.pane().findChild<QWidget*>(QStringLiteral("start.recent.") + id) != nullptr;
    const bool item = window.menuBar()->findChild<QAction*>(QStringLiteral("file.recent.") + id) != nullptr;
    bool listed = false;
    for (QTreeWidgetItemIterator it(navigator->list()); *it; ++it)
      listed |= (*it)->data(0, Qt::AccessibleTextRole).toString() == QStringLiteral("recent.") + id;
    EXPECT_EQ(row, item) << id.toStdString();
    EXPECT_EQ(row, listed) << id.toStdString();
    return row && item && listed;
  };
  EXPECT_TRUE(shown(QStringLiteral("gone")));
  EXPECT_TRUE(shown(QStringLiteral("stays")));
  QTextDocument tip;
  tip.setHtml(view.pane().findChild<QWidget*>(QStringLiteral("start.recent.stays"))->toolTip());
  EXPECT_EQ(tip.toPlainText(), list[1].name + QStringLiteral(" — ") + RecentFile::where(list[1]));

  ProjectItem stays;
  stays.projectId = QStringLiteral("stays");
  stays.name = QStringLiteral("stays");
  account->projects = {stays};
  account->listedAt = QDateTime::currentDateTimeUtc();
  emit account->listsChanged();
  settle();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the old rows and menus go
  EXPECT_FALSE(shown(QStringLiteral("gone")));
  EXPECT_TRUE(shown(QStringLiteral("stays")));
  EXPECT_TRUE(shown(file.id));
  EXPECT_EQ(account->recent(), list) << "hidden, not removed";
}

TEST_F(MainViewFrame, TheInspectorFollowsPicksOneInspectionAtATimeAndOnlyWhileShown) {
  AppModel model(*account);
  // Each inspection notes what was picked when it began and ends when the gate opens.
  QTimer gate;
  gate.setSingleShot(true);
  QStringList began;
  int running = 0;
  model.commandHooks.inspect = [&]() -> QCoro::Task<void> {
    began << model.inspectedNode().value_or(model.selectedShape().value_or(QStringLiteral("-")));
    ++running;
    co_await qCoro(&gate, &QTimer::timeout);
    --running;
  };
  const auto open = [&] {
    gate.start(0);
    settle();
  };
  InspectorFollow follow(model, nullptr);
  model.setSelectedShape(QStringLiteral("a"));
  settle();
  EXPECT_TRUE(began.isEmpty()) << "a hidden inspector asks nothing";

  model.setInspectorShown(true);
  settle();
  EXPECT_EQ(began, QStringList{QStringLiteral("a")});
  // Picks while it inspects wait for it, then the last one is inspected once.
  model.setSelectedShape(QStringLiteral("b"));
  settle();
  model.setSelectedShape(QStringLiteral("c"));
  settle();
  EXPECT_EQ(running, 1);
  open();
  EXPECT_EQ(began, (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
  open();
  EXPECT_EQ(running, 0);

  // A burst in one turn (a tree click: the node and the shown inspector) is one inspection.
  model.setInspectedNode(QStringLiteral("n"));
  model.setDiagramId(QStringLiteral("d"));
  settle();
  EXPECT_EQ(began.size(), 3);
  EXPECT_EQ(began.last(), QStringLiteral("n"));
  open();
  model.setInspectorShown(false);
  model.setSelectedShape(QStringLiteral("e"));
  settle();
  EXPECT_EQ(began.size(), 3);
}
