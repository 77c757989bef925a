#pragma once
// The application: one document window per window target (restored at start, default size
// 1400 × 900), the settings, about and update windows (one each), the window model that the menu
// bar and the settings act on (the front window's, else a spare one never shown: the account's
// window registry decides both), the build's version, and the look (Fusion, our palettes,
// "system" following the desktop).
#include "App/WindowRoot.h"
#include "App/WindowViews.h"
#include "Window/MenuFlags.h"

#include <QCoro/QCoroTask>

#include <QDialog>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class AppearancePortal;
class AppModel;
class LaunchSwitches;
class QWidget;
class WindowAccount;

class KestrovaMacApp : public QObject {
  Q_OBJECT
public:
  // The settings and update windows' contents come from their owners, over the chosen model.
  struct Dialogs {
    std::function<QWidget*(AppModel&)> settings;
    std::function<QWidget*()> update;
  };

  KestrovaMacApp(WindowAccount& account, const LaunchSwitches& switches, QObject* parent = nullptr);
  ~KestrovaMacApp() override;

  WindowViews views;
  Dialogs dialogs;
  // Fits every new window model out before its window opens anything.
  std::function<void(AppModel&)> setUpModel;

  // Brings back the windows open at the last quit, then a window for each project file given (a
  // double-click in the file manager), or one new window when there is nothing to open.
  void start(const QStringList& documents = {});
  // Closes every window and ends the run; their targets come back at the next start. Windows
  // with unsaved local edits ask first (the front one first); a cancel keeps every window still
  // open and ends the quit.
  void quit();
  // Closes every window as quit does (unsaved edits asked first), then starts a new run of the
  // application with the arguments and ends this one once it has started. When it cannot be
  // started, this run goes on with its windows back and says why.
  void relaunch(QStringList arguments);
  // Closes every window as quit does, without ending the run: false when one stayed open. start()
  // brings them back.
  QCoro::Task<bool> closeWindows();
  void reopenWindows();
  // An alert over the front window that does not hold up the run.
  void showFailure(const QString& title, const QString& text);
  // The program a relaunch starts; empty: this executable.
  QString relaunchProgram;
  // A new window for the target (a fresh one by default), shown in front.
  WindowRoot* openWindow(WindowTarget target = {});
  // Open windows, in the order they opened.
  QList<WindowRoot*> windows() const;
  WindowRoot* frontWindow() const;
  AppModel* front() const;
  // What menu commands act on: the front window's model, else the spare one.
  AppModel& commandModel();
  // The front window's menu flags, else all off.
  MenuFlags menuFlags() const;

  void showSettings();
  void showAbout();
  void showUpdate();
  QDialog* settingsWindow() const { return settings_; }
  QDialog* aboutWindow() const { return about_; }
  QDialog* updateWindow() const { return update_; }

  // Whether the theme draws dark now.
  bool dark() const { return dark_; }

signals:
  void frontChanged();

private:
  QCoro::Task<void> quitAsking();
  QCoro::Task<void> relaunching(QStringList arguments);
  void forget();
  void storeWindows();
  // Opens the windows held back while signed out, once someone is signed in.
  void openWaiting();
  void applyTheme();
  void followFront();
  QDialog* single(QPointer<QDialog>& slot, const QString& objectName, const QString& title,
                  const std::function<QWidget*()>& content);
  bool eventFilter(QObject* watched, QEvent* event) override;

  WindowAccount& account_;
  std::optional<QString> startFile_;
  bool localGiven_ = false;
  bool sceneMode_ = false;
  bool quitting_ = false;
  bool quitsAlone_ = true;
  AppearancePortal* portal_;
  bool dark_ = false;
  QPointer<QDialog> settings_, about_, update_;
  QList<WindowTarget> waiting_; // restored windows that wait for a sign-in
};
