/*
 * Builds the window's menu bar and carries out the commands that need more than one call on the
 * model. A build drops the old menus and makes new ones; titles, check marks and enabling come
 * from the flags, the hooks and the model as they are at that moment. The actions run later, so
 * they hold the model weakly and look up the canvas when chosen. They refer to the hooks object
 * itself, which must therefore outlive the menus. Edit verbs go to the focused text field first
 * and to the canvas otherwise, and signing out may have to close the project before it goes on.
 */
#include "Main/AppCommands.h"

#include "Main/DiagramColorsMenu.h"
#include "Main/MainHooks.h"
#include "Main/MainRules.h"
#include "Exports/ExportItems.h"
#include "Views/ShortcutTable.h"

#include "Canvas/CanvasViewport.h"
#include "Canvas/DiagramCanvas.h"
#include "Window/AppModel.h"

#include "KestrovaRender/PreparedScene.h"
#include "KestrovaServer/Words.h"

#include <QApplication>
#include <QHash>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSettings>
#include <QTextEdit>

namespace {

// One menu item: objectName, translated title, shortcut from the table, enabling, action.
QAction* item(QMenu& menu, const char* id, const QString& title, bool enabled, std::function<void()> act) {
  QAction* a = menu.addAction(title);
  // The name comes first because the shortcut is looked up by it; an id missing from the table
  // simply leaves the item without keys.
  a->setObjectName(QString::fromLatin1(id));
  const QKeySequence keys = ShortcutTable::keys(a->objectName());
  if (!keys.isEmpty()) a->setShortcut(keys);
  a->setEnabled(enabled);
  // The menu is the connection's context, so the action's closure goes when the menu is deleted.
  if (act) QObject::connect(a, &QAction::triggered, &menu, std::move(act));
  return a;
}

// The menu and the action that opens it carry the same name. Enabling is set on that action, so a
// disabled submenu cannot be opened, whatever its own items say.
QMenu* submenu(QMenu& menu, const char* id, const QString& title, bool enabled) {
  QMenu* m = menu.addMenu(title);
  m->setObjectName(QString::fromLatin1(id));
  m->menuAction()->setObjectName(QString::fromLatin1(id));
  m->menuAction()->setEnabled(enabled);
  return m;
}

// A sheet by identity: set on the model when that sheet can be shown.
bool sheetReady(const MainHooks& hooks, const QString& id) { return hooks.hasSheet(id); }

void askSheet(QPointer<AppModel> model, const QString& id) {
  if (model) model->setDialog(id);
}

// The weak pointer is a by-value parameter, so the coroutine keeps its own copy while suspended.
// The model is checked again after the scene is ready, because the window may have closed
// meanwhile; no scene ends the command silently.
QCoro::Task<void> savePdf(QPointer<AppModel> model) {
  if (!model || !model->may(QStringLiteral("print"))) co_return;
  auto scene = co_await model->paperScene();
  if (!model || !scene) co_return;
  co_await model->savePDF(scene);
}

// Also used while signed out, with default flags. Items that depend on a hook are disabled when
// the hook is empty, and most check it again when chosen, since it is read from the shared object
// at that time.
void addFileMenu(QMenuBar& bar, AppModel& model, const MenuFlags& f, MainHooks& hooks) {
  QPointer<AppModel> m(&model);
  QMenu& menu = *bar.addMenu(L(QStringLiteral("파일")));
  menu.setObjectName(QStringLiteral("menu.file"));
  item(menu, "file.newWindow", L(QStringLiteral("새 창")), bool(hooks.openWindow), [&hooks] {
    if (hooks.openWindow) hooks.openWindow(WindowTarget{});
  });
  menu.addSeparator();
  item(menu, "file.newProject", L(QStringLiteral("새 프로젝트…")), f.signedIn && sheetReady(hooks, "newProject"),
       [m] { askSheet(m, QStringLiteral("newProject")); });
  item(menu, "file.open", L(QStringLiteral("열기…")), f.signedIn, [m] {
    if (m) m->chooseFile();
  });
  item(menu, "file.openServer", L(QStringLiteral("서버에서 열기…")), f.signedIn && sheetReady(hooks, "projects"), [m] {
    if (!m) return;
    // The item was enabled from a flag taken at build time, so the client is checked again here;
    // without one the user gets an error instead of an empty sheet.
    if (m->account().client())
      m->setDialog(QStringLiteral("projects"));
    else
      m->setError(L(QStringLiteral("서버에서 열려면 로그인하세요")));
  });
  QMenu* recent = submenu(menu, "file.recent", L(QStringLiteral("최근 항목 열기")), !f.recent.isEmpty());
  // Clearing is offered only if at least one entry is not pinned: with two pinned entries the list
  // shows but the clear item is off.
  bool anyUnpinned = false;
  for (const RecentFile& entry : f.recent) {
    anyUnpinned = anyUnpinned || !entry.isPinned();
    QAction* a = recent->addAction(MainRules::recentLabel(entry));
    a->setObjectName(QStringLiteral("file.recent.") + entry.id);
    // The entry is copied into the closure, as the flags that hold it need not live beyond the
    // build.
    QObject::connect(a, &QAction::triggered, recent, [m, entry] {
      if (m) m->reopen(entry);
    });
  }
  recent->addSeparator();
  item(*recent, "file.recent.clear", L(QStringLiteral("메뉴 지우기")), anyUnpinned, [m] {
    if (m) m->clearRecent();
  });

  menu.addSeparator();
  item(menu, "file.save", L(QStringLiteral("저장")), f.save, [m] {
    if (m) start(m->save());
  });
  item(menu, "file.saveCopy", L(QStringLiteral("사본 저장…")), f.saveOwn, [m] {
    if (m) start(m->saveCopy());
  });
  menu.addSeparator();
  // Shared by upload and share: a signed-in user with a local project that is not busy. Sharing is
  // therefore open to the owner of a server project and also to someone whose project could still
  // be uploaded.
  const bool uploadable = f.signedIn && f.local && !f.busy;
  // Only an open project that is not local reads as already stored on the server. With nothing
  // open the title stays the upload one, though the item is off because f.local is part of
  // uploadable.
  item(menu, "file.upload",
       (!f.opened || f.local) ? L(QStringLiteral("서버에 올리기")) : L(QStringLiteral("서버에 저장됨")), uploadable, [m] {
         if (!m) return;
         // The pointer is passed as a parameter, not captured: the closure is a temporary that
         // dies at the end of this statement, while parameters are copied into the coroutine's
         // frame and last until it finishes.
         [](QPointer<AppModel> m) -> QCoro::Task<void> { co_await m->upload(); }(m);
       });
  item(menu, "file.share", L(QStringLiteral("공유…")), f.owner || uploadable, [m] {
    if (m) start(m->share());
  });
  menu.addSeparator();
  item(menu, "file.closeProject", L(QStringLiteral("프로젝트 닫기")), f.opened, [m] {
    if (m) [](QPointer<AppModel> m) -> QCoro::Task<void> { co_await m->closeProject(); }(m);
  });
  menu.addSeparator();
  item(menu, "file.print", L(QStringLiteral("인쇄…")), f.scene && f.print, [m] {
    if (m) start(m->printDiagram());
  });
  item(menu, "file.pdf", L(QStringLiteral("PDF 로 저장…")), f.scene && f.print, [m] { start(savePdf(m)); });
  menu.addSeparator();
  // hooks.signOut is read when the item is chosen and copied into the call, so the running
  // sign-out does not depend on the hook staying set.
  item(menu, "file.signOut", L(QStringLiteral("로그아웃")), f.signedIn && bool(hooks.signOut),
       [m, &hooks] { start(AppCommands::signOut(m, hooks.signOut)); });
  menu.addSeparator();
  item(menu, "app.settings", L(QStringLiteral("설정…")), bool(hooks.settings), [&hooks] {
    if (hooks.settings) hooks.settings();
  });
  menu.addSeparator();
  // The window's own close, as its title bar's: unsaved local edits are asked about first.
  QPointer<QWidget> window(bar.window());
  item(menu, "file.closeWindow", L(QStringLiteral("창 닫기")), true, [window] {
    if (window) window->close();
  });
  item(menu, "file.quit", L(QStringLiteral("Kestrova 끝내기")), bool(hooks.quit), [&hooks] {
    if (hooks.quit) hooks.quit();
  });
}

void addEditMenu(QMenuBar& bar, AppModel& model, const MenuFlags& f, MainHooks& hooks, QWidget* window) {
  QPointer<AppModel> m(&model);
  QMenu& menu = *bar.addMenu(L(QStringLiteral("편집")));
  menu.setObjectName(QStringLiteral("menu.edit"));
  // Undo and redo are enabled from the model's edit state, not from the flags; with no state both
  // are off.
  const auto& state = model.editState();
  item(menu, "edit.undo", L(QStringLiteral("실행 취소")), state && state->canUndo && bool(hooks.undo), [&hooks] {
    if (hooks.undo) hooks.undo();
  });
  item(menu, "edit.redo", L(QStringLiteral("다시 실행")), state && state->canRedo && bool(hooks.redo), [&hooks] {
    if (hooks.redo) hooks.redo();
  });
  menu.addSeparator();
  // The pasteboard group follows the focus, so it is always offered; the focused field or the
  // canvas decides what the verb does.
  QPointer<QWidget> win(window);
  // Looked up on each use rather than kept, so a canvas that was replaced or is not there yet is
  // handled; callers must expect null.
  auto canvasOf = [win]() -> DiagramCanvas* { return win ? win->findChild<DiagramCanvas*>() : nullptr; };
  const std::pair<const char*, const char*> pasteboard[] = {{"edit.cut", "오려두기"},
                                                             {"edit.copy", "복사"},
                                                             {"edit.paste", "붙여넣기"},
                                                             {"edit.delete", "삭제"},
                                                             {"edit.selectAll", "모두 선택"}};
  for (const auto& [id, title] : pasteboard) {
    // Drops the five characters of "edit.", so "edit.selectAll" becomes the verb "selectAll" that
    // routeEdit() compares. A new id in this table needs the same prefix.
    const QString verb = QString::fromLatin1(id).mid(5);
    QAction* a = item(menu, id, L(QString::fromUtf8(title)), true, [verb, canvasOf] { AppCommands::routeEdit(verb, canvasOf()); });
    // Set after item(), so it replaces whatever the shortcut table gave for this id.
    if (verb == u"delete") a->setShortcut(QKeySequence::Delete);
  }
  menu.addSeparator();

  // Shared by duplicate and the four order items. The canvas is asked again whether it can perform
  // the action, under the menu's name for it, because the selection may have changed since the
  // menu was built.
  auto send = [canvasOf](const QString& action) {
    DiagramCanvas* c = canvasOf();
    if (!c || !c->canPerform(action)) return;
    // Edit commands: the canvas orders by the core's words, not by the menu's action names.
    static const QHash<QString, QString> how{{QStringLiteral("bringToFront"), QStringLiteral("front")},
                                             {QStringLiteral("bringForward"), QStringLiteral("forward")},
                                             {QStringLiteral("sendBackward"), QStringLiteral("backward")},
                                             {QStringLiteral("sendToBack"), QStringLiteral("back")}};
    // Duplicate is a clipboard verb; anything else must have an entry in the table above, as a
    // missing one would send an empty word to order(). For example "bringToFront" is sent as
    // "front".
    if (action == u"duplicate")
      c->clipboard(action);
    else
      c->order(how.value(action), c->selection());
  };
  item(menu, "edit.duplicate", L(QStringLiteral("복제")), f.editable, [send] { send(QStringLiteral("duplicate")); });
  // Edit commands: copies of the selection in a chosen format, pastes of the clip with a chosen
  // kind, and removing the selection's views only.
  QMenu* copyAs = submenu(menu, "edit.copyFormat", L(QStringLiteral("복사 형식")), f.editable);
  // The flag picks the format: false copies a PNG, true an SVG.
  item(*copyAs, "edit.copyPng", L(QStringLiteral("그림으로 복사 (PNG)")), true, [m] { if (m) start(m->copyPicture(std::nullopt, false)); });
  item(*copyAs, "edit.copySvg", L(QStringLiteral("SVG 로 복사")), true, [m] { if (m) start(m->copyPicture(std::nullopt, true)); });
  item(*copyAs, "edit.copyDdl", L(QStringLiteral("DDL 로 복사")), true, [m] { if (m) start(m->copyDdl(std::nullopt)); });
  // Depends on there being something to paste, not on a selection. Both items call the same
  // paste() and differ in the kind: "view" places the same elements again, "copy" makes new ones.
  // Only the wording changes between C4 and tables.
  QMenu* pasteAs = submenu(menu, "edit.pasteFormat", L(QStringLiteral("붙여넣기 형식")), f.canPaste);
  item(*pasteAs, "edit.pasteView",
       f.c4 ? L(QStringLiteral("뷰로 붙여넣기 (같은 요소)")) : L(QStringLiteral("뷰로 붙여넣기 (같은 테이블)")), true,
       [m] { if (m) start(m->paste(QStringLiteral("view"), std::nullopt)); });
  item(*pasteAs, "edit.pasteCopy",
       f.c4 ? L(QStringLiteral("복사본으로 붙여넣기 (새 요소)")) : L(QStringLiteral("새 테이블로 붙여넣기 (복사본)")), true,
       [m] { if (m) start(m->paste(QStringLiteral("copy"), std::nullopt)); });
  item(menu, "edit.removeViews", L(QStringLiteral("이 다이어그램에서만 지우기")), f.editable,
       [m] { if (m) start(m->removeViews(std::nullopt)); });
  QMenu* order = submenu(menu, "edit.order", L(QStringLiteral("순서")), f.editable);
  item(*order, "edit.bringToFront", L(QStringLiteral("맨 앞으로 가져오기")), true, [send] { send(QStringLiteral("bringToFront")); });
  item(*order, "edit.bringForward", L(QStringLiteral("앞으로 가져오기")), true, [send] { send(QStringLiteral("bringForward")); });
  item(*order, "edit.sendBackward", L(QStringLiteral("뒤로 보내기")), true, [send] { send(QStringLiteral("sendBackward")); });
  item(*order, "edit.sendToBack", L(QStringLiteral("맨 뒤로 보내기")), true, [send] { send(QStringLiteral("sendToBack")); });
  Q_UNUSED(m);
}

// Takes no flags: each item reads the panes' state when chosen, so toggling works on the current
// state even if the menu was built earlier.
void addViewMenu(QMenuBar& bar, AppModel& model) {
  QPointer<AppModel> m(&model);
  QMenu& menu = *bar.addMenu(L(QStringLiteral("보기")));
  menu.setObjectName(QStringLiteral("menu.view"));
  item(menu, "view.navigator", L(QStringLiteral("탐색 칸 보이기 · 숨기기")), true, [m] {
    if (m) m->setNavigatorShown(!m->navigatorShown());
  });
  item(menu, "view.list", L(QStringLiteral("다이어그램 목록 보이기 · 숨기기")), true, [m] {
    if (m) m->setListShown(!m->listShown());
  });
  item(menu, "view.columns", L(QStringLiteral("왼쪽 칸 모두 접기 · 펼치기")), true, [m] {
    if (!m) return;
    // Both panes end up in the same state. They open only when both are hidden; with the navigator
    // shown and the list hidden, v is false and both close, and the next use opens both.
    const bool v = !m->navigatorShown() && !m->listShown();
    m->setNavigatorShown(v);
    m->setListShown(v);
  });
}

void addDiagramMenu(QMenuBar& bar, AppModel& model, const MenuFlags& f, MainHooks& hooks, QWidget* window) {
  QPointer<AppModel> m(&model);
  QPointer<QWidget> win(window);
  auto canvasOf = [win]() -> DiagramCanvas* { return win ? win->findChild<DiagramCanvas*>() : nullptr; };
  QMenu& menu = *bar.addMenu(L(QStringLiteral("다이어그램")));
  menu.setObjectName(QStringLiteral("menu.diagram"));
  // The mark is set from the flags at build time. The action ignores the checked value Qt passes
  // along and lets toggleEditing() decide from the model or the hook.
  QAction* edit = item(menu, "diagram.editMode", L(QStringLiteral("편집 모드")), f.canEdit, [m, &hooks] {
    if (m) AppCommands::toggleEditing(*m, hooks);
  });
  edit->setCheckable(true);
  edit->setChecked(f.editing);
  menu.addSeparator();
  item(menu, "diagram.new", L(QStringLiteral("새 다이어그램…")), f.canEdit && sheetReady(hooks, "newDiagram"),
       [m] { askSheet(m, QStringLiteral("newDiagram")); });
  item(menu, "diagram.rename", L(QStringLiteral("이름 바꾸기…")), f.canEdit && f.scene && sheetReady(hooks, "renameDiagram"),
       [m] {
         // The sheet is asked for by its plain name when enabling, but set with the diagram's id
         // behind a colon: for the id d1 the dialog is "renameDiagram:d1".
         if (m && m->diagramId()) m->setDialog(QStringLiteral("renameDiagram:") + *m->diagramId());
       });
  QMenu* del = submenu(menu, "diagram.delete", L(QStringLiteral("다이어그램 삭제")),
                       f.canEdit && f.scene && bool(hooks.deleteDiagram));
  // Makes two items, the diagram only first, then the diagram with the elements found nowhere
  // else. The id is read when the item is chosen, so it is the diagram shown then that goes.
  for (const bool elements : {false, true}) {
    item(*del, elements ? "diagram.delete.elements" : "diagram.delete.only",
         elements ? L(QStringLiteral("이 다이어그램에만 있는 요소까지")) : L(QStringLiteral("다이어그램만")), true,
         [m, &hooks, elements] {
           if (m && m->diagramId() && hooks.deleteDiagram) start(hooks.deleteDiagram(*m->diagramId(), elements));
         });
  }
  menu.addSeparator();
  // The 3D view of an ER diagram, and back.
  item(menu, "diagram.space", f.space ? L(QStringLiteral("2D 로 보기")) : L(QStringLiteral("3D 보기")), f.scene && f.erd,
       [m] {
         if (m) m->setSpace(!m->space());
       });
  menu.addSeparator();
  // Fitting and zooming belong to the flat canvas, so they are off while the 3D view is shown.
  const bool view = f.scene && !f.space;
  item(menu, "diagram.fit", L(QStringLiteral("화면에 맞춤")), view, [canvasOf] {
    if (auto* c = canvasOf()) c->fit();
  });
  item(menu, "diagram.actualSize", L(QStringLiteral("실제 크기")), view, [canvasOf] {
    if (auto* c = canvasOf()) c->actualSize();
  });
  // The two factors are reciprocal, 1.25 × 0.8 = 1, so zooming in once and out once returns to the
  // same scale unless the canvas limits it. Changing one means changing the other.
  item(menu, "diagram.zoomIn", L(QStringLiteral("확대")), view, [canvasOf] { AppCommands::zoom(canvasOf(), 1.25); });
  item(menu, "diagram.zoomOut", L(QStringLiteral("축소")), view, [canvasOf] { AppCommands::zoom(canvasOf(), 0.8); });
  menu.addSeparator();
  item(menu, "diagram.newWindow", L(QStringLiteral("새 창에서 열기")), f.scene && f.newWindow && bool(hooks.openWindow),
       [m, &hooks] {
         if (!m || !hooks.openWindow) return;
         // The model may give no target, and then no window opens.
         if (auto target = m->newWindowTarget(m->diagramId())) hooks.openWindow(*target);
       });
  // ---- previous and next diagram: through the order of the diagram list (AppModelOrder.cpp) ----
  for (const bool forward : {false, true}) {
    // The loop starts with false, which puts the previous item above the next one.
    item(menu, forward ? "diagram.next" : "diagram.previous",
         forward ? L(QStringLiteral("다음 다이어그램")) : L(QStringLiteral("이전 다이어그램")), f.opened, [m, forward] {
           if (!m || !m->opened()) return;
           // When there is no diagram to step to, the current one stays.
           if (auto id = MainRules::stepDiagram(m->orderedDiagrams(), m->diagramId(), forward)) m->setDiagramId(id);
         });
  }
  // ---- end of previous and next diagram ----
  menu.addSeparator();
  item(menu, "diagram.copyImage", L(QStringLiteral("그림 복사")), f.scene && f.saveOwn && bool(hooks.copyImage), [&hooks] {
    if (hooks.copyImage) start(hooks.copyImage());
  });
  item(menu, "diagram.savePng", L(QStringLiteral("그림으로 저장(PNG)…")), f.scene && f.saveOwn && bool(hooks.savePNG),
       [&hooks] {
         if (hooks.savePNG) start(hooks.savePNG());
       });
  QMenu* exports = submenu(menu, "diagram.export", L(QStringLiteral("내보내기")), f.opened);
  // The submenu opens for any open project, but its items also need the print right and no export
  // already running. The scene flag is handed over separately.
  ExportItems::addCurrent(*exports, model, f.opened && f.print && !f.exporting, f.scene);
  menu.addSeparator();
  // Always enabled, as the colours are kept through the account and not in the open project.
  QMenu* colours = submenu(menu, "diagram.colors", L(QStringLiteral("다이어그램 색")), true);
  const std::tuple<DiagramColorsMenu::Field, const char*, const char*, QString> choices[] = {
      {DiagramColorsMenu::Field::areas, "diagram.colors.areas", "영역", f.colors.areas},
      {DiagramColorsMenu::Field::tables, "diagram.colors.tables", "테이블", f.colors.tables},
      {DiagramColorsMenu::Field::others, "diagram.colors.others", "그 밖의 도형", f.colors.others}};
  // One submenu for each field; current is the choice the flags hold for it, passed to the rows
  // along with the account.
  for (const auto& [field, id, title, current] : choices) {
    QMenu* sub = submenu(*colours, id, L(QString::fromUtf8(title)), true);
    DiagramColorsMenu::addRows(*sub, field, current, model.account());
  }
  menu.addSeparator();
  // This gate covers the items below too: without arrangeLines the submenu stays shut even if
  // arrangeTables or arrangeCenter is set.
  QMenu* arrange = submenu(menu, "diagram.arrange", L(QStringLiteral("자동 정리")), f.arrangeLines && bool(hooks.arrange));
  // The centred items arrange around the chosen table (or C4 element) as it is when chosen.
  auto arrangeItem = [&](const char* id, const char* title, bool on, const char* mode, const char* layout,
                         bool centred = false) {
    // The inner closure copies its values because it outlives this function, while the outer one
    // may refer to locals since it runs only during the build. mode and layout are kept as bare
    // pointers, so callers must pass string literals.
    item(*arrange, id, L(QString::fromUtf8(title)), on, [&hooks, m, mode, layout, centred] {
      // Uncentred items pass no centre. For centred ones the C4 hub is used if there is one, else
      // the model's candidate; if neither exists the hook is still called, with an empty centre.
      const std::optional<QString> centre = !centred || !m ? std::nullopt : (m->c4Hub() ? m->c4Hub() : m->centerCandidate());
      if (hooks.arrange) start(hooks.arrange(QString::fromLatin1(mode), centre, QString::fromLatin1(layout)));
    });
  };
  arrangeItem("diagram.arrange.lines", "관계선 정리", f.arrangeLines, "lines", "layered");
  // C4 diagrams get three uncentred layouts and a radial one that takes a centre but is enabled by
  // arrangeTables. For the others, the centred items need arrangeCenter, so they are off until the
  // flags report a usable centre.
  if (f.c4) {
    arrangeItem("diagram.arrange.down", "요소까지 정리 — 위에서 아래로", f.arrangeTables, "tables", "down");
    arrangeItem("diagram.arrange.right", "요소까지 정리 — 왼쪽에서 오른쪽으로", f.arrangeTables, "tables", "right");
    arrangeItem("diagram.arrange.grid", "요소까지 정리 — 격자", f.arrangeTables, "tables", "grid");
    arrangeItem("diagram.arrange.radial", "요소까지 정리 — 방사형", f.arrangeTables, "tables", "radial", true);
  } else {
    arrangeItem("diagram.arrange.tables", "테이블 배치까지 정리", f.arrangeTables, "tables", "layered");
    arrange->addSeparator();
    arrangeItem("diagram.arrange.centerLayered", "고른 테이블 중심 — 계층", f.arrangeCenter, "tables", "layered", true);
    arrangeItem("diagram.arrange.centerRadial", "고른 테이블 중심 — 방사형", f.arrangeCenter, "tables", "radial", true);
  }
  item(menu, "diagram.format", L(QStringLiteral("형식…")), f.format && sheetReady(hooks, "format"),
       [m] { askSheet(m, QStringLiteral("format")); });
  menu.addSeparator();
  item(menu, "diagram.gallery", L(QStringLiteral("모아보기")), f.opened && sheetReady(hooks, "gallery"), [m] {
    // Skips setting the dialog when the gallery is already the one shown; the SQL and API
    // generation items do the same for theirs.
    if (m && m->dialog() != QStringLiteral("gallery")) m->setDialog(QStringLiteral("gallery"));
  });
  item(menu, "diagram.history", L(QStringLiteral("변경 기록…")), f.history && sheetReady(hooks, "history"),
       [m] { askSheet(m, QStringLiteral("history")); });
  item(menu, "diagram.doc", L(QStringLiteral("설명서 보기 · 닫기")), f.scene, [m] {
    if (m) m->toggleDoc(std::nullopt);
  });
  item(menu, "diagram.docWindow", L(QStringLiteral("설명서 새 창")), f.scene, [m] {
    if (m) m->openDocWindow();
  });
  item(menu, "diagram.comments", f.comments ? L(QStringLiteral("이름으로 보기")) : L(QStringLiteral("주석으로 보기")), f.erd,
       [m] {
         // Switches names and comments through the account, so the choice is not an edit of the
         // project and needs no right to edit.
         if (m) m->account().setComments(!m->account().comments());
       });
  menu.addSeparator();
  item(menu, "diagram.find", L(QStringLiteral("찾기")), f.opened, [m] {
    if (!m) return;
    // The order matters: the find tab is chosen and the navigator shown before findWanted goes
    // out, so whoever answers the signal finds the tab already in place.
    if (m->navigator() != AppModel::NavigatorTab::find) m->setNavigator(AppModel::NavigatorTab::find);
    m->setNavigatorShown(true);
    emit m->findWanted();
  });
  item(menu, "diagram.inspector", f.inspector ? L(QStringLiteral("검사 패널 닫기")) : L(QStringLiteral("검사 패널 열기")), true,
       [m] {
         if (m) m->setInspectorShown(!m->inspectorShown());
       });
}

// The DB and API submenus are always open and their items are enabled one by one. Importing needs
// the right to edit, while generating only needs an open project.
void addToolsMenu(QMenuBar& bar, AppModel& model, const MenuFlags& f, MainHooks& hooks) {
  QPointer<AppModel> m(&model);
  QMenu& menu = *bar.addMenu(L(QStringLiteral("도구")));
  menu.setObjectName(QStringLiteral("menu.tools"));
  // The assistant, the database and API sheets come with their subsystems: each item is on only
  // when its sheet (or panel) is there.
  item(menu, "tools.aiChat", f.aiChat ? L(QStringLiteral("AI 채팅 닫기")) : L(QStringLiteral("AI 채팅")),
       f.signedIn && f.scene && sheetReady(hooks, "aiChat"), [m] {
         if (m) m->setAiChatShown(!m->aiChatShown());
       });
  QMenu* db = submenu(menu, "tools.db", QStringLiteral("DB"), true);
  // Here the hook is asked with the whole name including the part after the colon, so the database
  // and DDL variants of the sheet can be present independently.
  item(*db, "tools.importDb", L(QStringLiteral("DB 에서 가져오기…")), f.canEdit && sheetReady(hooks, "importDdl:db"),
       [m] { askSheet(m, QStringLiteral("importDdl:db")); });
  item(*db, "tools.importDdl", L(QStringLiteral("DDL 가져오기…")), f.canEdit && sheetReady(hooks, "importDdl:import"),
       [m] { askSheet(m, QStringLiteral("importDdl:import")); });
  item(*db, "tools.generateDdl", L(QStringLiteral("DDL 생성…")), f.opened && sheetReady(hooks, "sql"), [m] {
    if (m && m->dialog() != QStringLiteral("sql")) m->setDialog(QStringLiteral("sql"));
  });
  db->addSeparator();
  item(*db, "tools.dbConfig", L(QStringLiteral("데이터베이스 설정…")), f.canEdit && sheetReady(hooks, "dbConfig"),
       [m] { askSheet(m, QStringLiteral("dbConfig")); });
  QMenu* api = submenu(menu, "tools.api", QStringLiteral("API"), true);
  // ---- OpenAPI import, or a new operation on the selected class or interface (AppModelOrder.cpp) ----
  item(*api, "tools.importApi", L(QStringLiteral("OpenAPI/Swagger 가져오기…")), f.canEdit, [m] {
    if (m) start(m->optionShiftO());
  });
  // ---- end of OpenAPI import ----
  item(*api, "tools.generateApi", L(QStringLiteral("OpenAPI/Swagger 생성…")), f.opened && sheetReady(hooks, "swagger"), [m] {
    if (m && m->dialog() != QStringLiteral("swagger")) m->setDialog(QStringLiteral("swagger"));
  });
}

// Needs neither model nor flags, so it is the same signed in or out.
void addHelpMenu(QMenuBar& bar, MainHooks& hooks) {
  QMenu& menu = *bar.addMenu(L(QStringLiteral("도움말")));
  menu.setObjectName(QStringLiteral("menu.help"));
  item(menu, "app.about", L(QStringLiteral("Kestrova 정보")), bool(hooks.about), [&hooks] {
    if (hooks.about) hooks.about();
  });
  item(menu, "app.updates", L(QStringLiteral("업데이트 확인…")), bool(hooks.checkUpdates), [&hooks] {
    if (hooks.checkUpdates) hooks.checkUpdates();
  });
}

} // namespace

namespace AppCommands {

// Fills a menu the caller owns. Tables, views and relations need an ER diagram; a note needs only
// a scene. Shapes are inserted at once, while a relation only chooses the tool, because its two
// ends still have to be picked.
void addInsertItems(QMenu& menu, AppModel& model, bool editable, bool erd, bool scene) {
  QPointer<AppModel> m(&model);
  auto insert = [m](const char* kind) {
    if (m) start(m->insert(QString::fromLatin1(kind), std::nullopt));
  };
  // Like insert above, this keeps nothing but the weak model; the ids are literals, so the bare
  // pointers stay valid.
  auto tool = [m](const char* id) {
    if (m) m->chooseTool(QString::fromLatin1(id), false);
  };
  item(menu, "insert.table", L(QStringLiteral("테이블")), editable && erd, [insert] { insert("table"); });
  item(menu, "insert.view", L(QStringLiteral("뷰")), editable && erd, [insert] { insert("view"); });
  item(menu, "insert.note", L(QStringLiteral("메모")), editable && scene, [insert] { insert("note"); });
  menu.addSeparator();
  item(menu, "insert.oneMany", L(QStringLiteral("관계 1:N (부모 → 자식)")), editable && erd, [tool] { tool("one-many"); });
  item(menu, "insert.oneOne", L(QStringLiteral("관계 1:1")), editable && erd, [tool] { tool("one-one"); });
  item(menu, "insert.manyOne", L(QStringLiteral("관계 N:1")), editable && erd, [tool] { tool("many-one"); });
  item(menu, "insert.manyMany", L(QStringLiteral("다대다 M:N")), editable && erd, [tool] { tool("many-many"); });
}

// Returns whether something took the verb. A focused text field wins over the canvas, so deleting
// while a name is typed removes text and not the selected shapes. The verb must be one of cut,
// copy, paste, delete or selectAll: in a text field anything else falls to the last branch and
// selects all.
bool routeEdit(const QString& verb, DiagramCanvas* canvas) {
  QWidget* focus = QApplication::focusWidget();
  if (auto* line = qobject_cast<QLineEdit*>(focus)) {
    // With no selection del() removes the character right of the cursor, whereas the two
    // multi-line editors below remove selected text only.
    if (verb == u"cut") line->cut();
    else if (verb == u"copy") line->copy();
    else if (verb == u"paste") line->paste();
    else if (verb == u"delete") line->del();
    else line->selectAll();
    return true;
  }
  // textCursor() returns a copy, yet removing through it changes the document, so the cursor need
  // not be set back.
  if (auto* text = qobject_cast<QTextEdit*>(focus)) {
    if (verb == u"cut") text->cut();
    else if (verb == u"copy") text->copy();
    else if (verb == u"paste") text->paste();
    else if (verb == u"delete") text->textCursor().removeSelectedText();
    else text->selectAll();
    return true;
  }
  // QPlainTextEdit does not derive from QTextEdit, so the cast above misses it and it needs its
  // own branch.
  if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) {
    if (verb == u"cut") plain->cut();
    else if (verb == u"copy") plain->copy();
    else if (verb == u"paste") plain->paste();
    else if (verb == u"delete") plain->textCursor().removeSelectedText();
    else plain->selectAll();
    return true;
  }
  if (!canvas) return false;
  // Handled before canPerform() is asked. Connectors and shapes without an id are passed over, and
  // the verb counts as taken even when the scene is empty.
  if (verb == u"selectAll") {
    for (const SceneShape& s : canvas->scene().shapes)
      if (!s.isConnector && !s.id.isEmpty()) canvas->choose(s.id, true);
    return true;
  }
  if (!canvas->canPerform(verb)) return false;
  // Deleting has its own call; cut, copy and paste reach the canvas under their menu verbs.
  if (verb == u"delete")
    canvas->deleteSelection();
  else
    canvas->clipboard(verb);
  return true;
}

namespace {

// Closes the project first where asked (it asks about unsaved local edits), then signs out.
QCoro::Task<void> closeThenSignOut(QPointer<AppModel> model, bool close, std::function<QCoro::Task<void>()> signOut) {
  // Awaited values are named: g++ 12 can destroy a temporary awaited inside a condition twice.
  if (close) {
    auto closing = model->closeProject();
    const bool closed = co_await closing;
    // If the project was not closed, for instance because the user cancelled, the sign-out is
    // dropped and the session stays as it was.
    if (!closed) co_return;
  }
  // The window can go away while the close is awaited, so the model is checked again. signOut is a
  // by-value parameter and so lives in this coroutine's frame until its task is done.
  if (!model || !signOut) co_return;
  auto signingOut = signOut();
  co_await signingOut;
}

} // namespace

// Closes the project only when it has unsaved edits. An open project without them stays open here,
// whereas signOut() closes it in any case.
QCoro::Task<void> signInAgain(QPointer<AppModel> model, std::function<QCoro::Task<void>()> signOut) {
  // This function is no coroutine itself, so for a missing model it returns a task that has
  // already finished and callers can await it as usual.
  if (!model) return []() -> QCoro::Task<void> { co_return; }();
  return closeThenSignOut(model, model->hasUnsavedEdits(), std::move(signOut));
}

QCoro::Task<void> signOut(QPointer<AppModel> model, std::function<QCoro::Task<void>()> signOut) {
  if (!model) return []() -> QCoro::Task<void> { co_return; }();
  // Inside this function signOut means the parameter, not the function, so it is the caller's hook
  // that is passed on.
  return closeThenSignOut(model, model->opened().has_value(), std::move(signOut));
}

// The hook, when set, takes over completely, including the check of the right to edit. Only
// without it does the model switch directly, and then not at all if editing is not allowed.
void toggleEditing(AppModel& model, MainHooks& hooks) {
  if (hooks.toggleEditing)
    hooks.toggleEditing();
  else if (model.canEdit())
    model.setEditing(!model.editing());
}

// Zooms about the middle of the visible part, so what the user is looking at stays in place.
// Without a canvas nothing happens.
void zoom(DiagramCanvas* canvas, double factor) {
  if (canvas) canvas->zoom(factor, canvas->seen().center());
}

namespace {
// The old menus go with their actions; deleted later, as the rebuild may run from one of them.
void clear(QMenuBar& bar) {
  // Only the top menus are listed, since submenus are their children and go with them. Until the
  // event loop deletes them, old and new menus exist side by side under the same object names, so
  // a lookup by name right after a build may find an old one.
  for (QMenu* old : bar.findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly)) old->deleteLater();
  // Takes the old titles off the bar at once, without waiting for the deferred deletion.
  bar.clear();
}
} // namespace

// Leaves just File and Help. The default flags stand for having no project, and what remains
// usable comes mostly from the hooks.
void buildSignedOut(QMenuBar& bar, AppModel& model, MainHooks& hooks) {
  clear(bar);
  addFileMenu(bar, model, MenuFlags{}, hooks);
  addHelpMenu(bar, hooks);
}

// The order of the calls is the order of the menus on the bar. The flags are not kept up to date
// by the items, so the caller passes fresh ones with each build. The window is where the Edit and
// Diagram menus search for the canvas.
void build(QMenuBar& bar, AppModel& model, const MenuFlags& flags, MainHooks& hooks, QWidget* window) {
  clear(bar);
  addFileMenu(bar, model, flags, hooks);
  addEditMenu(bar, model, flags, hooks, window);
  addViewMenu(bar, model);
  addDiagramMenu(bar, model, flags, hooks, window);
  // Created here rather than by a helper because addInsertItems() only fills a menu it is given.
  QMenu& insert = *bar.addMenu(L(QStringLiteral("삽입")));
  insert.setObjectName(QStringLiteral("menu.insert"));
  addInsertItems(insert, model, flags.editable, flags.erd, flags.scene);
  addToolsMenu(bar, model, flags, hooks);
  addHelpMenu(bar, hooks);
}

} // namespace AppCommands
