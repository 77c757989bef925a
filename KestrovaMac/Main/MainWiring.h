#pragma once
// Connects a main view to what it asks of its neighbours: the window model's edit pipeline, the
// shared account's actions and the application's windows. The application's part comes in as
// plain functions, so that the main view needs nothing of App/.
#include "Main/MainHooks.h"

#include <functional>

class MainView;

namespace MainWiring {

struct AppHooks {
  std::function<void(const WindowTarget&)> openWindow;
  std::function<void()> about;
  std::function<void()> checkUpdates;
  std::function<void()> settings;
  std::function<void()> quit;
};

// The hooks of a main view over the model.
MainHooks hooks(AppModel& model, AppHooks app);
// Keeps the view's health light in step with the account's.
void followHealth(MainView& view, AppModel& model);
// The canvas's edit callbacks over the model.
void wireCanvas(CanvasCallbacks& callbacks, AppModel& model);

} // namespace MainWiring
