#pragma once
// What a document window can show, made by the subsystems that own those views: the scene viewer,
// the main view (with the start-up file when the window took it; it puts its toolbar and menus on
// the window) and the sign-in view. Any left empty shows a plain stand-in.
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
};
