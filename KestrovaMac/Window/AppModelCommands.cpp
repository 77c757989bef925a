// What the window's edit commands share: their observed fields, the dialog edit, the refusal
// text, the destructive alert, the canvas hand-over, and undo grouping of several edits.
#include "Window/AppModel.h"

#include "Canvas/DiagramCanvas.h"

#include "KestrovaServer/Words.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

// Emits on every call, without comparing values, so setting an equal clip still notifies. The two
// spec setters and the generate request behave alike; the tab and the chosen column skip equal
// values.
void AppModel::setClip(std::optional<Clip> value) {
  clip_ = std::move(value);
  emit clipChanged();
}
void AppModel::setTableSpec(std::optional<TableSpec> value) {
  tableSpec_ = std::move(value);
  emit tableSpecChanged();
}
void AppModel::setTableSpecTab(int value) {
  if (tableSpecTab_ == value) return;
  tableSpecTab_ = value;
  emit tableSpecTabChanged();
}
void AppModel::setFkSpec(std::optional<CoreEngine::FkSpec> value) {
  fkSpec_ = std::move(value);
  emit fkSpecChanged();
}
void AppModel::setGenerateRequest(std::optional<GenerateRequest> value) {
  generateRequest_ = std::move(value);
  emit generateRequestChanged();
}
void AppModel::setChosenColumn(std::optional<QString> value) {
  if (chosenColumn_ == value) return;
  chosenColumn_ = std::move(value);
  emit chosenColumnChanged();
}

// Blocks until the user answers, unless a hook is set, which then answers in place of the box.
// Only the destructive button gives true, so cancelling or closing the box counts as no.
bool AppModel::confirm(const QString& message, const QString& action) {
  if (commandHooks.confirm) return commandHooks.confirm(message, action);
  QWidget* window = canvas ? canvas->window() : QApplication::activeWindow();
  QMessageBox alert(QMessageBox::Warning, QString(), message, QMessageBox::NoButton, window);
  alert.setObjectName(QStringLiteral("alert.confirm"));
  // Window modality needs a parent to block, so it is set only when a window was found.
  if (window) alert.setWindowModality(Qt::WindowModal);
  QPushButton* act = alert.addButton(action, QMessageBox::DestructiveRole);
  alert.addButton(L(QStringLiteral("취소")), QMessageBox::RejectRole);
  alert.exec();
  return alert.clickedButton() == act;
}

// Passing null detaches the canvas and leaves a waiting rename in place for the next one.
void AppModel::canvasReady(DiagramCanvas* attached) {
  canvas = attached;
  if (!attached || !pendingRename) return;
  auto waiting = std::move(*pendingRename);
  // Emptied before the rename starts, so that it is begun only once even if that call leads back
  // here.
  pendingRename.reset();
  attached->beginRename(waiting.shape, waiting.text, std::nullopt, std::move(waiting.commit));
}

// The model and the canvas each hold a selection, so both are cleared.
void AppModel::clearSelection() {
  setSelectedShape(std::nullopt);
  if (canvas) canvas->select(std::nullopt);
}

// The engine answers in text, such as "12". No engine, no answer, a failure or text that is not a
// number all count as 0.
QCoro::Task<std::int64_t> AppModel::editCount() {
  if (!engine_) co_return 0;
  const auto engine = engine_;
  try {
    const auto answer = co_await engine->group(QStringLiteral("imports"), QStringLiteral("editCount"));
    if (!answer) co_return 0;
    bool ok = false;
    const auto count = QString::fromUtf8(*answer).trimmed().toLongLong(&ok);
    co_return ok ? count : 0;
  } catch (...) {
    co_return 0;
  }
}

// Runs several edits so that they undo as one step. The edit count is taken before and after the
// body: going from 5 to 8 gives 3, so these edits are grouped under the label. groupingUndo is set
// only while the body runs, and is cleared on a throw as well, before the exception is passed on.
QCoro::Task<void> AppModel::grouped(QString label, std::function<QCoro::Task<bool>()> body) {
  QPointer<AppModel> self(this);
  const auto engine = engine_;
  if (!engine) co_return;
  const auto before = co_await editCount();
  if (!self) co_return;
  groupingUndo = true;
  bool finished = false;
  try {
    finished = co_await body();
  } catch (...) {
    if (self) groupingUndo = false;
    throw;
  }
  if (!self) co_return;
  groupingUndo = false;
  // A run stopped by a failed condition test leaves its edits as they are.
  if (!finished) co_return;
  auto counting = editCount();
  const auto difference = co_await counting - before;
  if (!self) co_return;
  if (difference >= 2) {
    try {
      CoreArgs args{difference, label};
      co_await engine->group(QStringLiteral("imports"), QStringLiteral("group"), std::move(args));
    } catch (...) {
    }
    if (!self) co_return;
    registerUndo(label);
  } else if (difference == 1) {
    // A single edit needs no grouping and keeps its own undo text; the label is used only when the
    // edit state has none.
    const auto own = editState() && editState()->undo ? *editState()->undo : label;
    registerUndo(own);
  }
  std::optional<CoreEngine::EditState> state;
  try {
    state = co_await engine->editState();
  } catch (...) {
  }
  // If the state could not be read, an empty one is set rather than keeping the one from before
  // the edits.
  if (self) setEditState(state);
}

// Asks the engine and decodes its JSON answer. No engine, no answer, invalid JSON and a thrown
// error all come back as empty, so callers cannot tell these cases apart.
QCoro::Task<std::optional<JSONValue::Object>> AppModel::formObject(QString group, QString op, CoreArgs args) {
  if (!engine_) co_return std::nullopt;
  const auto engine = engine_;
  try {
    const auto answer = co_await engine->group(group, op, std::move(args));
    if (!answer) co_return std::nullopt;
    const auto json = nlohmann::json::parse(answer->constData(), answer->constData() + answer->size());
    // Arrays and plain values are turned away here, because the object pointer is dereferenced
    // below without a further check.
    if (!json.is_object()) co_return std::nullopt;
    const JSONValue decoded = JSONValue::decode(json);
    co_return *decoded.object();
  } catch (...) {
    co_return std::nullopt;
  }
}
