// The menu bar over the window states: every item's enabling and the titles that switch; the
// shortcut table; the recent submenu and the start page's list; the icon map; and signing out
// (from the menu, or again from the server alert) with unsaved local edits.
#include "WindowTestSupport.h"

#include "Main/AppCommands.h"
#include "Views/AppIcons.h"
#include "Main/DiagramColorsMenu.h"
#include "Main/MainHooks.h"
#include "Main/MainRules.h"
#include "Main/MainView.h"
#include "Views/ShortcutTable.h"
#include "Main/StartView.h"

#include <QActionGroup>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QNetworkAccessManager>

#include <cmath>
#include <limits>
#include <map>
#include <set>

using namespace WindowTest;

namespace {

// Every named action of the bar, and whether it can be chosen (its menus enabled too).
std::map<QString, std::pair<bool, QString>> itemsOf(QMenuBar& bar) {
  // Keyed by object name, so two actions sharing a name would show up as one entry, the later
  // walked. The walk calls itself through the std::function, which is why it is captured by
  // reference.
  std::map<QString, std::pair<bool, QString>> out;
  std::function<void(QMenu*, bool)> walk = [&](QMenu* menu, bool on) {
    for (QAction* a : menu->actions()) {
      // An unnamed action is passed over together with any submenu under it, so an item must have
      // a name, and so must the menus above it below the bar's own level, to be tested here.
      if (a->isSeparator() || a->objectName().isEmpty()) continue;
      // A disabled menu makes everything beneath it count as off, whatever the items' own flags
      // say. The submenu's own action is recorded too, which is why ids such as file.recent and
      // diagram.arrange have rows of their own.
      const bool enabled = on && a->isEnabled();
      out[a->objectName()] = {enabled, a->text()};
      if (a->menu()) walk(a->menu(), enabled);
    }
  };
  for (QAction* a : bar.actions())
    if (a->menu()) walk(a->menu(), a->isEnabled());
  return out;
}

// Every hook and sheet present, so that enabling follows the flags alone.
MainHooks allHooks() {
  MainHooks h;
  h.toggleEditing = [] {};
  h.undo = [] {};
  h.redo = [] {};
  auto task = []() -> QCoro::Task<void> { co_return; };
  h.signOut = task;
  h.checkHealth = task;
  h.refresh = task;
  h.openWindow = [](const WindowTarget&) {};
  h.about = [] {};
  h.checkUpdates = [] {};
  h.settings = [] {};
  h.quit = [] {};
  h.copyImage = task;
  h.savePNG = task;
  h.deleteDiagram = [](QString, bool) -> QCoro::Task<void> { co_return; };
  h.arrange = [](QString, std::optional<QString>, QString) -> QCoro::Task<void> { co_return; };
  // Sheets are looked up by id, so a command whose sheet id is missing from this list would be off
  // in the table test even when its flags allow it.
  for (const char* id : {"newProject", "projects", "newDiagram", "renameDiagram", "format", "gallery", "history",
                         "aiChat", "importDdl:db", "importDdl:import", "sql", "dbConfig", "importApi", "swagger"})
    h.sheets.insert(QString::fromLatin1(id), [](QWidget*, AppModel&) {});
  return h;
}

// The order matters: each value is the index of a digit in the enabling table and of an entry in
// the titles table. A new state needs a further digit in each row and a further title in each
// array, before stateCount.
enum State { noWindow, signedOut, localFile, ownServer, sharedView, pastRevision, stateCount };

MenuFlags flagsFor(State s, const OpenedProject& local, const OpenedProject& own, const OpenedProject& shared) {
  // Default flags, not computed ones, describe the bar when no window exists.
  if (s == noWindow) return MenuFlags{};
  MenuInputs in;
  in.signedIn = s != signedOut;
  // Signed out and local file share the same project, so they differ here by signedIn alone. The
  // past revision uses the own server project, so its difference from ownServer comes from
  // pastShown.
  in.opened = s == signedOut || s == localFile ? &local : s == sharedView ? &shared : &own;
  in.pastShown = s == pastRevision;
  in.sceneType = QStringLiteral("ERDiagram");
  // With comments on, the menu offers the way back to names, so diagram.comments has one title
  // without a window and another in the remaining states.
  in.comments = true;
  in.editing = true;
  in.arrangeLines = in.arrangeTables = in.formatTargets = true;
  // Set for the three states with a server project, which matches the digits 000111 of
  // diagram.history.
  in.history = s == ownServer || s == sharedView || s == pastRevision;
  return MenuRules::compute(in);
}

class MainMenu : public Fixture {};

} // namespace

TEST_F(MainMenu, EveryItemFollowsTheWindowState) {
  OpenedProject local;
  local.id = files.filePath(QStringLiteral("shop.vpp"));
  local.name = QStringLiteral("shop");
  OpenedProject own;
  own.id = QStringLiteral("p1");
  own.name = QStringLiteral("Shop");
  own.revision = 12;
  own.access = {QStringLiteral("view"), QStringLiteral("edit"), QStringLiteral("print"), QStringLiteral("saveOwn"),
                QStringLiteral("owner")};
  // A copy of the own project with another id and fewer rights, still at revision 12. Where the
  // fourth and fifth digits of a row differ, as in file.share with 001101 or file.saveCopy with
  // 011101, the narrower access is what to look at.
  OpenedProject shared = own;
  shared.id = QStringLiteral("p2");
  shared.access = {QStringLiteral("view"), QStringLiteral("print")};

  // Enabled in: no window, signed out, local file, own server project, shared view-only, past.
  const std::map<QString, const char*> table = {
      {"file.newWindow", "111111"},      {"file.newProject", "001111"},    {"file.open", "001111"},
      {"file.openServer", "001111"},     {"file.recent", "000000"},        {"file.recent.clear", "000000"},
      {"file.save", "011111"},           {"file.saveCopy", "011101"},      {"file.upload", "001000"},
      {"file.share", "001101"},          {"file.closeProject", "011111"},  {"file.print", "011111"},
      {"file.pdf", "011111"},            {"file.signOut", "001111"},       {"file.quit", "111111"},
      {"file.closeWindow", "111111"},
      {"edit.undo", "000000"},           {"edit.redo", "000000"},          {"edit.cut", "111111"},
      {"edit.copy", "111111"},           {"edit.paste", "111111"},         {"edit.delete", "111111"},
      {"edit.selectAll", "111111"},      {"edit.duplicate", "001100"},     {"edit.copyFormat", "001100"},
      {"edit.copyPng", "001100"},        {"edit.copySvg", "001100"},       {"edit.copyDdl", "001100"},
      {"edit.pasteFormat", "000000"},    {"edit.pasteView", "000000"},     {"edit.pasteCopy", "000000"},
      {"edit.removeViews", "001100"},    {"edit.order", "001100"},         {"edit.bringToFront", "001100"},
      {"edit.bringForward", "001100"},   {"edit.sendBackward", "001100"},  {"edit.sendToBack", "001100"},
      {"view.navigator", "111111"},      {"view.list", "111111"},          {"view.columns", "111111"},
      {"diagram.editMode", "001100"},    {"diagram.new", "001100"},        {"diagram.rename", "001100"},
      {"diagram.delete", "001100"},      {"diagram.delete.only", "001100"}, {"diagram.delete.elements", "001100"},
      {"diagram.space", "011111"},       {"diagram.fit", "011111"},        {"diagram.actualSize", "011111"},
      {"diagram.zoomIn", "011111"},      {"diagram.zoomOut", "011111"},    {"diagram.newWindow", "011111"},
      {"diagram.previous", "011111"},    {"diagram.next", "011111"},       {"diagram.copyImage", "011101"},
      {"diagram.savePng", "011101"},     {"diagram.export", "011111"},
      {"export.md", "011111"},           {"export.html", "011111"},        {"export.svg", "011111"},
      {"export.png", "011111"},          {"export.project.md", "011111"},  {"export.project.html", "011111"},
          {"diagram.colors", "111111"},
      {"diagram.colors.areas", "111111"}, {"diagram.colors.tables", "111111"}, {"diagram.colors.others", "111111"},
      {"diagram.colors.areas.adapt", "111111"}, {"diagram.colors.areas.original", "111111"},
      {"diagram.colors.areas.hidden", "111111"}, {"diagram.colors.tables.adapt", "111111"},
      {"diagram.colors.tables.original", "111111"}, {"diagram.colors.others.adapt", "111111"},
      {"diagram.colors.others.original", "111111"}, {"diagram.arrange", "001100"},
      {"diagram.arrange.lines", "001100"}, {"diagram.arrange.tables", "001100"},
      {"diagram.arrange.centerLayered", "000000"}, {"diagram.arrange.centerRadial", "000000"},
      {"diagram.format", "001100"},      {"diagram.gallery", "011111"},    {"diagram.history", "000111"},
      {"diagram.doc", "011111"},         {"diagram.docWindow", "011111"},  {"diagram.comments", "011111"},
      {"diagram.find", "011111"},        {"diagram.inspector", "111111"},  {"insert.table", "001100"},
      {"insert.view", "001100"},         {"insert.note", "001100"},        {"insert.oneMany", "001100"},
      {"insert.oneOne", "001100"},       {"insert.manyOne", "001100"},     {"insert.manyMany", "001100"},
      {"tools.aiChat", "001111"},        {"tools.db", "111111"},           {"tools.importDb", "001100"},
      {"tools.importDdl", "001100"},     {"tools.generateDdl", "011111"},  {"tools.dbConfig", "001100"},
      {"tools.api", "111111"},           {"tools.importApi", "001100"},    {"tools.generateApi", "011111"},
      {"app.about", "111111"},           {"app.updates", "111111"},        {"app.settings", "111111"},
  };
  // Titles that are not the same in every state.
  const std::map<QString, std::array<const char*, stateCount>> titles = {
      {"file.upload", {"서버에 올리기", "서버에 올리기", "서버에 올리기", "서버에 저장됨", "서버에 저장됨", "서버에 저장됨"}},
      {"diagram.comments", {"주석으로 보기", "이름으로 보기", "이름으로 보기", "이름으로 보기", "이름으로 보기", "이름으로 보기"}},
      {"diagram.space", {"3D 보기", "3D 보기", "3D 보기", "3D 보기", "3D 보기", "3D 보기"}},
      {"diagram.inspector", {"검사 패널 열기", "검사 패널 열기", "검사 패널 열기", "검사 패널 열기", "검사 패널 열기", "검사 패널 열기"}},
      {"diagram.colors.areas.adapt", {"테마에 맞춤", "테마에 맞춤", "테마에 맞춤", "테마에 맞춤", "테마에 맞춤", "테마에 맞춤"}},
      {"edit.pasteView", {"뷰로 붙여넣기 (같은 테이블)", "뷰로 붙여넣기 (같은 테이블)", "뷰로 붙여넣기 (같은 테이블)",
                          "뷰로 붙여넣기 (같은 테이블)", "뷰로 붙여넣기 (같은 테이블)", "뷰로 붙여넣기 (같은 테이블)"}},
  };

  // One model without an open project serves all the states: what differs between the rounds is
  // the flags handed to build, not the model.
  AppModel model(*account);
  MainHooks hooks = allHooks();
  QWidget window;
  for (int s = 0; s < stateCount; ++s) {
    const MenuFlags flags = flagsFor(State(s), local, own, shared);
    // A new bar for each state, so no item of the previous state can be found in this one.
    QMenuBar bar;
    AppCommands::build(bar, model, flags, hooks, &window);
    const auto items = itemsOf(bar);
    // The check runs both ways: an item without a row stops the test here, and a row whose item
    // was not built is caught by the loop over the table below. Adding or removing a menu command
    // therefore means changing the table too.
    std::set<QString> seen;
    for (const auto& [id, item] : items) {
      seen.insert(id);
      const auto row = table.find(id);
      ASSERT_NE(row, table.end()) << "no row for " << id.toStdString();
      // The state picks the digit. For file.share, 001101, s = 4 is the shared project and reads
      // 0, so the item must be off; s = 5, the past revision, reads 1.
      EXPECT_EQ(item.first, row->second[s] == '1') << id.toStdString() << " in state " << s;
      EXPECT_FALSE(item.second.isEmpty()) << id.toStdString();
      if (auto t = titles.find(id); t != titles.end())
        EXPECT_EQ(item.second, QString::fromUtf8(t->second[s])) << id.toStdString() << " in state " << s;
    }
    for (const auto& [id, row] : table) EXPECT_TRUE(seen.count(id)) << id.toStdString() << " missing in state " << s;
    // The edit-mode check mark follows editing.
    if (s == localFile) {
      // The edit-mode item is taken by position, so it has to stay the first action of the diagram
      // menu. It is checked because flagsFor sets editing.
      const auto* edit = bar.findChild<QMenu*>(QStringLiteral("menu.diagram"))->actions().first();
      EXPECT_TRUE(edit->isCheckable() && edit->isChecked());
    }
  }

  // Without their subsystems' hooks and sheets, those commands are offered and off.
  MainHooks none;
  // The flags are those of the local file, which permit these commands, so what turns them off
  // here is the missing hook or sheet. The exception is edit.undo, which is off in the table even
  // with its hook present.
  QMenuBar bar;
  AppCommands::build(bar, model, flagsFor(localFile, local, own, shared), none, &window);
  const auto items = itemsOf(bar);
  for (const char* id : {"file.newWindow", "file.newProject", "file.signOut", "edit.undo", "diagram.new", "diagram.delete",
                         "diagram.arrange", "diagram.gallery", "tools.importDdl", "tools.generateApi", "app.about"})
    EXPECT_FALSE(items.at(QString::fromLatin1(id)).first) << id;
  // These stay on with empty hooks: they depend on the flags alone, so a hook check added to one
  // of them would show up here.
  for (const char* id : {"file.open", "file.save", "diagram.fit", "diagram.editMode", "insert.table", "edit.copy"})
    EXPECT_TRUE(items.at(QString::fromLatin1(id)).first) << id;
}

TEST_F(MainMenu, TheShortcutTableHasNoTwinsAndLeavesTheDesktopItsChords) {
  std::set<QString> chords;
  for (const auto& e : ShortcutTable::entries()) {
    // An entry whose keys come out empty stops the test, since an empty sequence would make the
    // two checks that follow meaningless.
    const QKeySequence k = ShortcutTable::keys(e.command);
    ASSERT_FALSE(k.isEmpty()) << e.command.toStdString() << " " << e.design.toStdString();
    EXPECT_FALSE(ShortcutTable::reserved(k)) << e.command.toStdString();
    // Chords are compared in their text form; insert gives false when the same text is already in
    // the set.
    EXPECT_TRUE(chords.insert(k.toString()).second) << "twice: " << k.toString().toStdString();
  }
  const std::pair<const char*, const char*> mapped[] = {
      {"insert.table", "Ctrl+Shift+T"},     {"insert.oneMany", "Ctrl+Shift+L"},  {"diagram.previous", "Ctrl+Shift+Up"},
      {"diagram.next", "Ctrl+Shift+Down"},  {"view.columns", "Ctrl+Alt+S"},       {"file.closeProject", "Alt+Shift+W"},
      {"diagram.inspector", "Ctrl+Alt+0"},  {"edit.bringToFront", "Ctrl+Alt+]"},  {"file.saveCopy", "Ctrl+Shift+S"}};
  for (const auto& [command, keys] : mapped)
    EXPECT_EQ(ShortcutTable::keys(QString::fromLatin1(command)).toString(), QString::fromLatin1(keys)) << command;
  // Ctrl+Alt+T and Ctrl+Alt+L belong to the desktop, and the commands above have Ctrl+Shift+T and
  // Ctrl+Shift+L. The same goes for the arrows: diagrams are stepped through with Ctrl+Shift and
  // not with Ctrl+Alt.
  for (const char* r : {"Ctrl+Alt+T", "Ctrl+Alt+L", "Ctrl+Alt+Left", "Ctrl+Alt+Down", "Meta+E"})
    EXPECT_TRUE(ShortcutTable::reserved(QKeySequence(QString::fromLatin1(r)))) << r;
  EXPECT_FALSE(ShortcutTable::reserved(QKeySequence(QStringLiteral("Ctrl+Shift+T"))));
  // Chords written in Mac signs inside a longer text are spelled out and the rest is left as it
  // is. A lone ⌫ has no modifier and stays a sign.
  EXPECT_EQ(ShortcutTable::shown(QStringLiteral("편집 (⌥⇧E) · ⌫")), QStringLiteral("편집 (Alt+Shift+E) · ⌫"));
  // ⌘ becomes Ctrl, so Control beside it has to become another key: ⌃⌘1 turns into Ctrl+Alt+1. The
  // ↵ after a modifier is spelled Return.
  EXPECT_EQ(ShortcutTable::shown(QStringLiteral("(⌃⌘1) · ⌘↵ 적용 · ⌘Z")), QStringLiteral("(Ctrl+Alt+1) · Ctrl+Return 적용 · Ctrl+Z"));

  // The bar itself: no two actions answer the same chord.
  AppModel model(*account);
  MainHooks hooks = allHooks();
  QMenuBar bar;
  QWidget window;
  AppCommands::build(bar, model, MenuFlags{}, hooks, &window);
  // The table can be free of twins while the bar is not, for instance when an action sets a chord
  // of its own, so the built actions are compared as well. Disabled items count too: the flags
  // here are the defaults.
  std::set<QString> used;
  for (QAction* a : bar.findChildren<QAction*>())
    if (!a->shortcut().isEmpty())
      EXPECT_TRUE(used.insert(a->shortcut().toString()).second) << a->objectName().toStdString();
}

TEST_F(MainMenu, RecentItemsShowPinnedFirstWithStarsAtMostFifteen) {
  QList<RecentFile> list;
  for (int i = 0; i < 20; ++i) {
    RecentFile e;
    e.kind = RecentFile::Kind::server;
    e.id = QStringLiteral("p%1").arg(i);
    e.name = QStringLiteral("Project %1").arg(i);
    // Number 17 lies past the first fifteen on purpose: it appears only if pinned entries are
    // moved to the front before the list is cut.
    if (i == 4 || i == 9 || i == 17) e.pinned = true;
    list << e;
  }
  // Nobody is signed in and no project is open; the recent list alone has to be enough to enable
  // the submenu.
  MenuInputs in;
  in.shownRecent = list;
  const MenuFlags flags = MenuRules::compute(in);
  AppModel model(*account);
  MainHooks hooks;
  QMenuBar bar;
  QWidget window;
  AppCommands::build(bar, model, flags, hooks, &window);
  auto* recent = bar.findChild<QMenu*>(QStringLiteral("file.recent"));
  ASSERT_TRUE(recent);
  EXPECT_TRUE(recent->menuAction()->isEnabled());
  QStringList labels;
  // An entry's action is named after its id, p0 to p19 here. The prefix ends in p so that
  // file.recent.clear is not counted among the entries.
  for (QAction* a : recent->actions())
    if (a->objectName().startsWith(QLatin1String("file.recent.p"))) labels << a->text();
  ASSERT_EQ(labels.size(), 15);
  // Entries 4, 9 and 17 take the first three places in their own order, which leaves twelve for
  // the unpinned ones, starting again from Project 0. The star marks pinned entries, and the text
  // after the dash says where the project lives.
  EXPECT_EQ(labels[0], QStringLiteral("★ Project 4 — 서버"));
  EXPECT_TRUE(labels[2].startsWith(QStringLiteral("★ Project 17")));
  EXPECT_EQ(labels[3], QStringLiteral("Project 0 — 서버"));
  EXPECT_FALSE(labels[14].startsWith(QStringLiteral("★")));
  EXPECT_TRUE(bar.findChild<QAction*>(QStringLiteral("file.recent.clear"))->isEnabled());

  // Only pinned entries among those shown: nothing to clear.
  for (auto& e : list) e.pinned = true;
  in.shownRecent = list;
  AppCommands::build(bar, model, MenuRules::compute(in), hooks, &window);
  // The second build went into the same bar. Without this, a search by name could still reach the
  // clear action of the first build, which was enabled, and the check would look at the wrong one.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the old menus go
  EXPECT_FALSE(bar.findChild<QAction*>(QStringLiteral("file.recent.clear"))->isEnabled());
}

TEST_F(MainMenu, TheStartPageShowsPinnedFirstAtMostEight) {
  QList<RecentFile> list;
  for (int i = 0; i < 13; ++i) {
    RecentFile e;
    // Odd entries are local files named by path and even ones shared projects named by id, so the
    // page has to cope with both kinds of id in one list.
    e.kind = i % 2 ? RecentFile::Kind::local : RecentFile::Kind::shared;
    e.id = i % 2 ? files.filePath(QStringLiteral("f%1.vpp").arg(i)) : QStringLiteral("s%1").arg(i);
    e.name = QStringLiteral("Entry %1").arg(i);
    // The pinned ones are the last three of thirteen, all beyond the eight that fit, so they are
    // shown only if sorting comes before cutting.
    if (i >= 10) e.pinned = true;
    list << e;
  }
  account->setRecent(list);
  AppModel model(*account);
  MainHooks hooks = allHooks();
  StartView page(model, hooks);
  QStringList rows;
  for (QWidget* w : page.findChildren<QWidget*>())
    if (w->objectName().startsWith(QLatin1String("start.recent."))) rows << w->objectName().mid(13);
  ASSERT_EQ(rows.size(), 8);
  // Pinned entries keep their order among themselves: 10, 11, 12. The five places left go to the
  // unpinned ones from 0 on.
  EXPECT_EQ(rows.mid(0, 3), (QStringList{QStringLiteral("s10"), list[11].id, QStringLiteral("s12")}));
  EXPECT_EQ(rows[3], QStringLiteral("s0"));
  // Signed out: opening from the server is off, opening a file is not.
  EXPECT_FALSE(page.findChild<QWidget*>(QStringLiteral("start.server"))->isEnabled());
  EXPECT_TRUE(page.findChild<QWidget*>(QStringLiteral("start.open"))->isEnabled());

  account->setRecent({});
  StartView empty(model, hooks);
  // The page is never shown, so isVisible() would be false for any widget on it. isHidden() is
  // true only for a widget that was hidden explicitly, which is what an empty list must bring
  // about.
  EXPECT_TRUE(empty.findChild<QWidget*>(QStringLiteral("start.recent"))->isHidden());
}

TEST_F(MainMenu, EverySymbolHasABundledIcon) {
  for (auto it = AppIcons::map().begin(); it != AppIcons::map().end(); ++it) {
    EXPECT_TRUE(QFile::exists(it.value())) << it.key().toStdString();
    // A file that exists can still fail to draw, so the icon is rendered at 22 by 22 and searched
    // for one pixel that is not fully transparent. An icon that gives no image has height 0, skips
    // the loops and fails as well.
    const QImage image = AppIcons::icon(it.key()).pixmap(QSize(22, 22)).toImage();
    bool inked = false;
    for (int y = 0; y < image.height() && !inked; ++y)
      for (int x = 0; x < image.width() && !inked; ++x) inked = qAlpha(image.pixel(x, y)) > 0;
    EXPECT_TRUE(inked) << it.key().toStdString();
  }
  // An unknown symbol gives a null icon, not a substitute picture, so a caller can tell that there
  // is none.
  EXPECT_TRUE(AppIcons::icon(QStringLiteral("no.such.symbol")).isNull());
}

TEST_F(MainMenu, SigningOutAsksAboutUnsavedLocalEditsFirst) {
  QNetworkAccessManager network;
  account->setClient(std::make_shared<KestrovaClient>(Session{QStringLiteral("http://127.0.0.1:9")}, &network));
  // Both ways of signing out are run with both answers, so a path that skips the question fails in
  // its own row.
  struct Case {
    const char* name;
    bool alert; // the server alert's "sign in again", else the menu's sign-out
    UnsavedAnswer answer;
    bool signedOut;
  } cases[] = {{"menu, cancel", false, UnsavedAnswer::cancel, false},
               {"menu, discard", false, UnsavedAnswer::discard, true},
               {"alert, cancel", true, UnsavedAnswer::cancel, false},
               {"alert, discard", true, UnsavedAnswer::discard, true}};
  for (const auto& c : cases) {
    auto m = window();
    run(m->openLocal(sample()));
    ASSERT_TRUE(m->opened()) << c.name;
    // The unsaved state is set directly; no edit is made to the opened file. A fresh window and
    // file for each case keep one answer from affecting the next.
    CoreEngine::EditState dirty;
    dirty.dirty = true;
    m->setEditState(dirty);
    int asked = 0, signOuts = 0;
    // Answers in place of the dialog and counts the questions, so that asking twice fails as
    // surely as not asking.
    m->asks.unsaved = [&](const QString&) {
      ++asked;
      return c.answer;
    };
    // The coroutine reads its captures through the lambda object, so that object has to outlive
    // it. Here it is a named local, and run finishes the task within the same round.
    auto signOut = [&]() -> QCoro::Task<void> {
      ++signOuts;
      co_return;
    };
    QPointer<AppModel> p(m.get());
    run(c.alert ? AppCommands::signInAgain(p, signOut) : AppCommands::signOut(p, signOut));
    EXPECT_EQ(asked, 1) << c.name;
    // Cancel has to stop the whole sequence: no sign-out, and the project still open. Discard
    // signs out once and closes the project.
    EXPECT_EQ(signOuts, c.signedOut ? 1 : 0) << c.name;
    EXPECT_EQ(m->opened().has_value(), !c.signedOut) << c.name;
  }
}

TEST_F(MainMenu, TitlesStepsZoomAndDrops) {
  OpenedProject p;
  p.id = QStringLiteral("p1");
  p.name = QStringLiteral("Shop");
  p.revision = 12;
  CoreEngine::DiagramInfo orders, items;
  orders.id = QStringLiteral("d1");
  orders.name = QStringLiteral("Orders");
  items.id = QStringLiteral("d2");
  items.name = QStringLiteral("Items");
  p.diagrams = {orders, items};
  Member me;
  me.name = QStringLiteral("Kim");
  me.loginId = QStringLiteral("kim");
  const QString d1 = QStringLiteral("d1");
  // The subtitle joins the diagram's name with where the project is: "서버 r12" for the current
  // server revision. A past revision takes the place of that part, and without a diagram the place
  // stands alone.
  EXPECT_EQ(MainRules::subtitle(&p, d1, std::nullopt, me), QStringLiteral("Orders · 서버 r12"));
  EXPECT_EQ(MainRules::subtitle(&p, d1, 7, me), QStringLiteral("Orders · r7 판(보기만)"));
  EXPECT_EQ(MainRules::subtitle(&p, std::nullopt, std::nullopt, me), QStringLiteral("서버 r12"));
  OpenedProject file = p;
  // A project without a revision counts as a file on this computer. The id "gone" matches no
  // diagram, so no name is put in front.
  file.revision.reset();
  EXPECT_EQ(MainRules::subtitle(&file, QStringLiteral("gone"), std::nullopt, me), QStringLiteral("이 컴퓨터의 파일"));
  // With no project open the member's name and login id fill the line; with no member either, it
  // is empty.
  EXPECT_EQ(MainRules::subtitle(nullptr, std::nullopt, std::nullopt, me), QStringLiteral("Kim · kim"));
  EXPECT_EQ(MainRules::subtitle(nullptr, std::nullopt, std::nullopt, std::nullopt), QString());
  EXPECT_EQ(MainRules::title(nullptr), QStringLiteral("Kestrova"));

  // No wrap-around; without a current diagram, previous gives the first and next the second.
  const std::tuple<std::optional<QString>, bool, const char*> steps[] = {
      {QStringLiteral("d1"), false, "d1"}, {QStringLiteral("d2"), true, "d2"}, {QStringLiteral("d1"), true, "d2"},
      {std::nullopt, false, "d1"},         {std::nullopt, true, "d2"},         {QStringLiteral("x"), true, "d2"}};
  // An id that is not in the list, "x", is treated like no current diagram. Going back from d1
  // stays at d1 and going on from d2 stays at d2.
  for (const auto& [current, forward, want] : steps)
    EXPECT_EQ(MainRules::stepDiagram(p.diagrams, current, forward), QString::fromLatin1(want));
  EXPECT_EQ(MainRules::stepDiagram({}, std::nullopt, true), std::nullopt);
  // With no current diagram, next would be the second one; in a list of one it stops at the first.
  EXPECT_EQ(MainRules::stepDiagram({orders}, std::nullopt, true), QStringLiteral("d1"));

  // Halves round up: 0.125 is 12.5 percent and gives 13, and 0.005 is 0.5 and gives 1, not 0. The
  // second argument is returned when the scale is infinite or not a number.
  const std::pair<double, int> zooms[] = {{1, 100}, {1.234, 123}, {0.125, 13}, {0.05, 5}, {8, 800}, {0.005, 1}};
  for (const auto& [scale, want] : zooms) EXPECT_EQ(MainRules::zoomPercent(scale, 42), want) << scale;
  EXPECT_EQ(MainRules::zoomPercent(std::numeric_limits<double>::infinity(), 42), 42);
  EXPECT_EQ(MainRules::zoomPercent(std::nan(""), 42), 42);

  // The columns right of the canvas in a given room (chosen description 420, inspector 320; least
  // 280 and 260): the description narrows first, neither below its least; a hidden one stays 0.
  using W = MainRules::RightWidths;
  // At 700 the chosen 740 is 40 too wide, so the description goes from 420 to 380. At 600 it
  // reaches its least of 280; at 560 the inspector gives up the next 40. From 540 down both are at
  // their least, 280 and 260, and together exceed the room.
  const std::pair<int, W> rooms[] = {{800, {420, 320}}, {740, {420, 320}}, {700, {380, 320}}, {600, {280, 320}},
                                     {560, {280, 280}}, {400, {280, 260}}, {-50, {280, 260}}};
  for (const auto& [room, want] : rooms) EXPECT_EQ(MainRules::rightWidths(room, {420, 320}, {280, 260}), want) << room;
  // A width of 0 means hidden, so the least width does not apply to it: the inspector alone gives
  // way, from 320 to 300.
  EXPECT_EQ(MainRules::rightWidths(300, {0, 320}, {280, 260}), (W{0, 300}));
  EXPECT_EQ(MainRules::rightWidths(300, {250, 0}, {280, 260}), (W{250, 0})) << "a chosen width below the least stays";

  auto url = [](const char* name) { return QUrl::fromLocalFile(QStringLiteral("/tmp/") + QString::fromLatin1(name)); };
  // Files are judged by their ending, whatever its case, and the first that fits wins: notes.txt
  // is passed over for Shop.VPP, and a.kest comes before b.vpp by its place in the drop.
  EXPECT_EQ(MainView::droppedProject({url("notes.txt"), url("Shop.VPP")}), QStringLiteral("/tmp/Shop.VPP"));
  EXPECT_EQ(MainView::droppedProject({url("a.kest"), url("b.vpp")}), QStringLiteral("/tmp/a.kest"));
  EXPECT_EQ(MainView::droppedProject({url("m.erwin")}), QStringLiteral("/tmp/m.erwin"));
  EXPECT_EQ(MainView::droppedProject({url("picture.png")}), std::nullopt);
  EXPECT_EQ(MainView::droppedProject({}), std::nullopt);
}

TEST_F(MainMenu, TheColoursMenuOpenedAgainAndAgainKeepsOnlyItsOwnRows) {
  // The toolbar fills the menu each time it opens: what the last filling made is all it holds.
  QMenu menu;
  menu.setObjectName(QStringLiteral("diagram.colors"));
  // No events are processed between the fillings, so anything merely scheduled for deletion would
  // still be a child of the menu below. Five fillings that left their groups behind would give 15
  // instead of 3.
  for (int opened = 0; opened < 5; ++opened) DiagramColorsMenu::fillToolbarMenu(menu, *account);
  const auto groups = menu.findChildren<QActionGroup*>();
  ASSERT_EQ(groups.size(), 3) << "one group per section";
  int rows = 0;
  for (QActionGroup* group : groups) {
    // A group may not hold a row that has already left the menu.
    for (QAction* a : group->actions()) EXPECT_TRUE(menu.actions().contains(a));
    rows += int(group->actions().size());
  }
  // Three choices for the areas, two for the tables and two for the others, the same rows the
  // bar's colours menu has.
  EXPECT_EQ(rows, 7);
  // A row chosen still sets the account's colours.
  menu.findChild<QAction*>(QStringLiteral("diagram.colors.hidden"))->trigger();
  EXPECT_EQ(account->colors().areas, QStringLiteral("hidden"));
}
