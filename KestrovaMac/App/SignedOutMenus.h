#pragma once
// The menu bar of a window that shows the sign-in view: File (new window, close window and quit;
// the rest off, as with no account and no project) and Help (about, updates), over the
// application's hooks. It lives as long as `owner`, the sign-in view, and takes its menus along.
#include "Main/MainWiring.h"

class AppModel;
class QMainWindow;
class QWidget;

namespace SignedOutMenus {

void install(QMainWindow& window, AppModel& model, MainWiring::AppHooks app, QWidget& owner);

} // namespace SignedOutMenus
