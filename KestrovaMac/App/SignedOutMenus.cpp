#include "App/SignedOutMenus.h"

#include "Main/AppCommands.h"

#include <QList>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace {

// Keeps the hooks the menu items call, and removes those menus when the sign-in view goes (the
// main view has usually put its own in their place already).
class Holder : public QObject {
public:
  explicit Holder(QObject* owner) : QObject(owner) {}
  ~Holder() override {
    for (const QPointer<QMenu>& menu : menus)
      if (menu) delete menu.data();
  }
  MainHooks hooks;
  QList<QPointer<QMenu>> menus;
};

} // namespace

namespace SignedOutMenus {

void install(QMainWindow& window, AppModel& model, MainWiring::AppHooks app, QWidget& owner) {
  auto* holder = new Holder(&owner);
  holder->hooks.openWindow = std::move(app.openWindow);
  holder->hooks.about = std::move(app.about);
  holder->hooks.checkUpdates = std::move(app.checkUpdates);
  holder->hooks.settings = std::move(app.settings);
  holder->hooks.quit = std::move(app.quit);
  QMenuBar& bar = *window.menuBar();
  AppCommands::buildSignedOut(bar, model, holder->hooks);
  for (QMenu* menu : bar.findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly)) holder->menus << menu;
}

} // namespace SignedOutMenus
