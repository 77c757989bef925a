#pragma once
// What the main window asks of the subsystems built beside it: the edit pipeline (edit mode,
// undo, canvas edits), the account (sign-out, server health, refresh), the application (new
// windows, the about box) and the sheets. A hook left empty leaves its commands disabled, so the
// window offers nothing it cannot do; the window model's own operations are called directly.
#include "Window/WindowTarget.h"

#include <QCoro/QCoroTask>

#include <QHash>
#include <QString>

#include <functional>
#include <optional>

class AppModel;
class DiagramCanvas;
class QWidget;
struct CanvasCallbacks;

// The server's state as the toolbar shows it: "checking", "up", "partial" or "down", and its text.
struct ServerHealth {
  QString level = QStringLiteral("checking");
  QString text;
};

// The arrangement's failed server work: the alert offers to sign in again or to try again.
struct ServerAlert {
  bool signIn = false;
  QString what;
  QString mode;
  std::optional<QString> center;
  QString layout;
};

// Starts a task that runs on by itself: the caller does not wait for it.
inline void start(QCoro::Task<void> task) { Q_UNUSED(task); }

struct MainHooks {
  // Edit pipeline. Without toggleEditing the switch flips the model's editing where it may edit.
  std::function<void()> toggleEditing;
  std::function<void()> undo;
  std::function<void()> redo;
  // Fills the canvas's edit callbacks (preview, commit, delete, clipboard, rename, menus, tools).
  std::function<void(CanvasCallbacks&, AppModel&)> wireCanvas;

  // Account.
  std::function<QCoro::Task<void>()> signOut;
  std::function<QCoro::Task<void>()> checkHealth;
  std::function<QCoro::Task<void>()> refresh;

  // Application.
  std::function<void(const WindowTarget&)> openWindow;
  std::function<void()> about;
  std::function<void()> checkUpdates;
  std::function<void()> settings;
  // Quits: every window with unsaved local edits asks first, and a cancel keeps them all open.
  std::function<void()> quit;

  // Diagram commands of later subsystems.
  std::function<QCoro::Task<void>()> copyImage;
  std::function<QCoro::Task<void>()> savePNG;
  std::function<QCoro::Task<void>(QString diagram, bool elements)> deleteDiagram;
  std::function<QCoro::Task<void>(QString mode, std::optional<QString> center, QString layout)> arrange;

  // Sheets by the identity the window model's `dialog` holds ("newProject", "projects", "share",
  // …): each opens its sheet over the window and clears `dialog` when it closes.
  QHash<QString, std::function<void(QWidget* window, AppModel& model)>> sheets;
  bool hasSheet(const QString& id) const { return sheets.contains(id); }
};
