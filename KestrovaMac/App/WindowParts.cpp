// The composition root of one window model: each subsystem's part is made here and attached to
// the model's hooks and interfaces, the only place that knows both sides.
#include "Window/WindowParts.h"

#include "Exports/WindowExport.h"
#include "Forms/WindowSheets.h"
#include "History/WindowHistory.h"
#include "Imports/ErwinImport.h"
#include "Live/LiveWindow.h"
#include "Navigator/InlineForm.h"
#include "Window/AppModel.h"

void attachWindowParts(AppModel& model) {
  model.attachHistory(std::make_unique<WindowHistory>(model));
  model.attachExport(std::make_unique<WindowExport>(model));
  model.attachSheets(std::make_unique<WindowSheets>(model));
  model.liveStarter = liveStarterFor(model);
  model.openErwin = [&model](QString path) { return ErwinImport::of(model).read(std::move(path)); };
  model.editsRefused = [&model] { return ErwinImport::refuses(model); };
  model.commandHooks.inlineEditor = [&model](const JSONValue::Object& form,
                                             const QList<CoreEngine::Columns::TypeOption>& types,
                                             std::function<void()> close) -> QWidget* {
    return new InlineForm(form, model, types, std::move(close));
  };
}
