#include "App/AppViews.h"

#include "Account/SignInView.h"
#include "Forms/ElementFormView.h"
#include "Navigator/InspectorPanel.h"
#include "Navigator/NavigatorColumn.h"
#include "App/KestrovaMacApp.h"
#include "App/SignedOutMenus.h"
#include "App/WindowPanels.h"
#include "Main/AppIcons.h"
#include "Main/MainView.h"
#include "Main/MainWiring.h"
#include "Window/AppModel.h"
#include "Views/Glyph.h"

#include <QScrollArea>

namespace AppViews {
namespace {
// What a window's menus ask of the application.
MainWiring::AppHooks appHooks(KestrovaMacApp& app) {
  MainWiring::AppHooks hooks;
  hooks.openWindow = [&app](const WindowTarget& target) { app.openWindow(target); };
  hooks.about = [&app] { app.showAbout(); };
  hooks.checkUpdates = [&app] { app.showUpdate(); };
  hooks.quit = [&app] { app.quit(); };
  return hooks;
}
} // namespace

void install(KestrovaMacApp& app) {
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
    // The side columns: the navigator on the left, the inspector with the element forms on the right.
    view->setLeading(new NavigatorColumn(model, [&app](const WindowTarget& target) { app.openWindow(target); }));
    view->setTrailing(new InspectorPanel(model, [](AppModel& m) -> QWidget* { return new ElementFormView(m, nullptr); }));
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
  app.views.signedOutMenus = [&app](AppModel& model, QMainWindow& window, QWidget& owner) {
    SignedOutMenus::install(window, model, appHooks(app), owner);
  };
}

} // namespace AppViews
