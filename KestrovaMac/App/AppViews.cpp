#include "App/AppViews.h"

#include "Account/SignInView.h"
#include "Docs/DiagramList.h"
#include "Exports/ExportItems.h"
#include "Forms/ElementFormView.h"
#include "Forms/InspectorPanel.h"
#include "Navigator/NavigatorColumn.h"
#include "App/KestrovaMacApp.h"
#include "App/SignedOutMenus.h"
#include "App/WindowPanels.h"
#include "Views/AppIcons.h"
#include "Main/MainView.h"
#include "Main/MainWiring.h"
#include "SettingsView/SettingsView.h"
#include "Updater/UpdateSettings.h"
#include "Updater/Updater.h"
#include "KestrovaServer/Words.h"
#include "KestrovaServer/WordsKeys.h"
#include "Window/AppModel.h"
#include "Views/Glyph.h"
#include "Main/LeftColumns.h"
#include "Views/ShortcutTable.h"
#include "Views/TrailingColumn.h"

#include <QCoreApplication>
#include <QScrollArea>

namespace AppViews {
namespace {
// What a window's menus ask of the application.
MainWiring::AppHooks appHooks(KestrovaMacApp& app) {
  MainWiring::AppHooks hooks;
  hooks.openWindow = [&app](const WindowTarget& target) { app.openWindow(target); };
  hooks.about = [&app] { app.showAbout(); };
  // Off (the menu item disabled) in a run that never updates.
  if (Updater::shared().enabled()) hooks.checkUpdates = [] { Updater::shared().checkNow(); };
  hooks.settings = [&app] { app.showSettings(); };
  hooks.quit = [&app] { app.quit(); };
  return hooks;
}

// The navigator and the diagram list, each open at its width or folded into a strip.
QWidget* leftColumns(AppModel& model, KestrovaMacApp& app) {
  auto navigator = [&app](AppModel& m) -> QWidget* {
    return new NavigatorColumn(m, [&app](const WindowTarget& target) { app.openWindow(target); });
  };
  auto list = [&app](AppModel& m) -> QWidget* {
    return new DiagramList(
        m, [&app](const WindowTarget& target) { app.openWindow(target); },
        [](QMenu& menu, AppModel& owner, const QString& diagram) { ExportItems::add(menu, owner, diagram); });
  };
  return new LeftColumns(model, navigator, list);
}

// The inspector with the element forms, at the trailing edge while the model says it is shown.
QWidget* inspectorColumn(AppModel& model) {
  AppModel* m = &model;
  auto* panel = new InspectorPanel(model, [](AppModel& owner) -> QWidget* { return new ElementFormView(owner, nullptr); });
  auto* column = new TrailingColumn(panel, {[m] { return m->inspectorWidth(); }, [m](double w) { m->setInspectorWidth(w); }},
                                    {260, 320, 520}, L(QStringLiteral("검사 패널")), QStringLiteral("column.inspector.resize"),
                                    [m] { m->keepColumnWidths(); });
  column->setObjectName(QStringLiteral("column.inspector"));
  column->setVisible(model.inspectorShown());
  QObject::connect(&model, &AppModel::inspectorShownChanged, column, [m, column] { column->setVisible(m->inspectorShown()); });
  QObject::connect(&model, &AppModel::inspectorWidthChanged, column, &TrailingColumn::fitWidth);
  return column;
}
} // namespace

void install(KestrovaMacApp& app) {
  Words::setKeyNames(&ShortcutTable::shown);
  setSymbolSource([](const QString& name) { return AppIcons::icon(name); });
  app.views.main = [&app](AppModel& model, QMainWindow& window, std::optional<QString> local) -> QWidget* {
    // The window's file panels and questions, where nothing (a test) gave the model its own.
    const WindowAsks panels = WindowPanels::asks(&window);
    if (!model.asks.openPanel) model.asks.openPanel = panels.openPanel;
    if (!model.asks.picturePanel) model.asks.picturePanel = panels.picturePanel;
    if (!model.asks.savePanel) model.asks.savePanel = panels.savePanel;
    if (!model.asks.saveKind) model.asks.saveKind = panels.saveKind;
    if (!model.asks.unsaved) model.asks.unsaved = panels.unsaved;
    if (!model.asks.print) model.asks.print = panels.print;
    auto* view = new MainView(model, window, std::move(local), MainWiring::hooks(model, appHooks(app)));
    MainWiring::followHealth(*view, model);
    view->setLeading(leftColumns(model, app));
    view->setTrailing(inspectorColumn(model));
    return view;
  };
  // The sign-in view needs more height than a small window has: it scrolls there instead of
  // holding the window open beyond the screen.
  app.views.login = [](AppModel& model) -> QWidget* {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("login.scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(new SignInView(model));
    return scroll;
  };
  app.dialogs.settings = [&app](AppModel& model) -> QWidget* {
    SettingsView::Hooks hooks;
    // The new run starts as this one did.
    hooks.relaunch = [&app] { app.relaunch(QCoreApplication::arguments().mid(1)); };
    hooks.updatePane = []() -> QWidget* { return new UpdateSettings(Updater::shared()); };
    return new SettingsView(model, std::move(hooks));
  };
  app.views.signedOutMenus = [&app](AppModel& model, QMainWindow& window, QWidget& owner) {
    SignedOutMenus::install(window, model, appHooks(app), owner);
  };
}

} // namespace AppViews
