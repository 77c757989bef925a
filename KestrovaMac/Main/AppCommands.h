#pragma once
// The menu bar of a project window: File, Edit, View, Diagram, Insert, Tools and Help, built as
// QActions from one window model and a snapshot of its menu flags. Every item's enabling comes
// from the flags (and, for commands of subsystems not yet present, from their hooks); the
// shortcuts come from ShortcutTable. The bar is rebuilt whenever the model's menuState changes.
#include "Window/MenuFlags.h"

#include <QCoro/QCoroTask>

#include <QPointer>
#include <QString>

#include <functional>

class AppModel;
class DiagramCanvas;
class QMenu;
class QMenuBar;
class QWidget;
struct MainHooks;

namespace AppCommands {

// Clears the bar and fills it. `window` is where sheets and the focused field are looked up.
void build(QMenuBar& bar, AppModel& model, const MenuFlags& flags, MainHooks& hooks, QWidget* window);

// The bar of a window nobody is signed in to: the File menu (new window, close window and quit
// work; the rest is off, as with no project and no account) and Help (about, updates).
void buildSignedOut(QMenuBar& bar, AppModel& model, MainHooks& hooks);

// The insert menu's items for a model and three switches (the menu bar and the toolbar share it).
void addInsertItems(QMenu& menu, AppModel& model, bool editable, bool erd, bool scene);

// Cut, copy, paste, delete and select all go to the focused text field, else to the canvas.
// Answers whether something took the verb.
bool routeEdit(const QString& verb, DiagramCanvas* canvas);

// Signs out after closing the window's project, which asks about unsaved local edits first; a
// project the user keeps keeps the member signed in.
QCoro::Task<void> signOut(QPointer<AppModel> model, std::function<QCoro::Task<void>()> signOut);

// The edit-mode switch: the edit pipeline's when it is there, else the model's own flag where the
// window may edit.
void toggleEditing(AppModel& model, MainHooks& hooks);

// The server alert's "sign in again": a local project's unsaved edits are offered to be saved
// first; kept, the member stays signed in.
QCoro::Task<void> signInAgain(QPointer<AppModel> model, std::function<QCoro::Task<void>()> signOut);

// Zooms the canvas by the factor about the centre of its visible part, within 0.05 to 8.
void zoom(DiagramCanvas* canvas, double factor);

} // namespace AppCommands
