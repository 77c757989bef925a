#pragma once
// Folder SettingsView/: the settings window and its pages. It may include Views, Bridge, Canvas,
// Edit and Window (the window model AppModel, and the shared account's member settings through
// ServerAccount), Kit and the core; no other subsystem.
//
// The settings window's content: one tab per page (general, diagram, files, notices, account),
// the chosen page kept across launches, and the member's server settings loaded each time the
// window is shown (signed in only). Everything it changes lives in the shared account, the
// settings store or the updater; the window keeps nothing of its own.
#include "SettingsView/SettingsRules.h"

#include <QPointer>
#include <QTabWidget>

#include <functional>

class AppModel;

class SettingsView : public QTabWidget {
  Q_OBJECT
public:
  struct Hooks {
    // Starts a new run of the application and ends this one (the language restart).
    std::function<void()> relaunch;
    // The update pane under the general page's section.
    std::function<QWidget*()> updatePane;
  };

  SettingsView(AppModel& model, Hooks hooks, QWidget* parent = nullptr);

  SettingsRules::Section section() const;
  // The page of a section over the model.
  QWidget* page(SettingsRules::Section section);

protected:
  void showEvent(QShowEvent* event) override;

private:
  QPointer<AppModel> model_;
  Hooks hooks_;
};
