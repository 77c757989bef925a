#pragma once
// What a document window can show, made by the subsystems that own those views: the scene viewer,
// the main view (with the start-up file when the window took it; it puts its toolbar and menus on
// the window) and the sign-in view, with the menu bar a window has while it shows the sign-in
// view. Any view left empty shows a plain stand-in; without signedOutMenus that window has none.
#include <QString>

#include <functional>
#include <optional>

class AppModel;
class QMainWindow;
class QWidget;

struct WindowViews {
  std::function<QWidget*(AppModel&)> scene;
  std::function<QWidget*(AppModel&, QMainWindow& window, std::optional<QString> local)> main;
  std::function<QWidget*(AppModel&)> login;
  // Fills the window's menu bar; what it makes lives no longer than `owner` (the sign-in view).
  std::function<void(AppModel&, QMainWindow& window, QWidget& owner)> signedOutMenus;
};
