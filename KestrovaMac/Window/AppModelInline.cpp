// Editing on the diagram itself: the in-place rename, the core's inline forms in a popover, new
// member rows, table columns, and what follows the creation of an element.
#include "Window/AppModel.h"

#include "Canvas/DiagramCanvas.h"

#include "KestrovaRender/PreparedScene.h"

#include "KestrovaServer/Words.h"

namespace {
// A missing key and a value of another type both read as 0, so a form with a partial box still
// gives usable coordinates.
double numberAt(const JSONValue::Object& object, const char* key) {
  const auto it = object.find(QString::fromLatin1(key));
  return it != object.end() && it->second.number() ? *it->second.number() : 0;
}
// Like numberAt, but the fallback is an empty string; callers cannot tell an absent text from an
// empty one.
QString textAt(const JSONValue::Object& object, const char* key) {
  const auto it = object.find(QString::fromLatin1(key));
  return it != object.end() && it->second.string() ? *it->second.string() : QString();
}
} // namespace

// Builds the callback that a rename field calls with its final text. It may run long after this
// method returned, so it holds the model through a QPointer and the node id by value.
std::function<void(const QString&)> AppModel::renameCommit(QString node, std::optional<QString> old) {
  QPointer<AppModel> self(this);
  return [self, node, old](const QString& text) {
    // With old set to "A", committing "A" sends no edit and "B" does. An old of nullopt equals no
    // text, so even an empty text goes through.
    if (!self || text == old || !self->edits.run) return;
    // The coroutine's lambda captures nothing and takes copies as parameters: those live in the
    // coroutine's frame, while captures would end with the temporary lambda at the first
    // suspension.
    [](QPointer<AppModel> self, QString node, QString text) -> QCoro::Task<void> {
      CoreEngine::EditArgs args{node.toStdString(), text.toStdString()};
      if (!self) co_return;
      auto renaming = self->edits.run(QStringLiteral("renameNode"), std::move(args));
      co_await renaming;
    }(self, node, text);
  };
}

// Finds the model element behind a shape of the current diagram. Callers check engine_ and
// diagramId_ first, because both are dereferenced here; a failed inspection gives nullopt, the
// same as no element.
QCoro::Task<std::optional<CoreEngine::Inspected::Element>> AppModel::shapeElement(QString shape) {
  // The local shared pointer keeps this engine alive through the await, even if the window
  // switches to another one.
  const auto engine = engine_;
  try {
    const auto inspected = co_await engine->inspect(std::nullopt, *diagramId_, shape);
    co_return inspected.element;
  } catch (...) {
    co_return std::nullopt;
  }
}

QCoro::Task<void> AppModel::beginRename(QString shape) {
  if (!canEdit() || !editing_ || !engine_ || !diagramId_ || !canvas) co_return;
  QPointer<AppModel> self(this);
  auto finding = shapeElement(shape);
  const std::optional<CoreEngine::Inspected::Element> element = co_await finding;
  // The await gave the window time to close or lose its canvas, so both are tested again.
  if (!self || !canvas || !element || !element->renamable) co_return;
  // An element without a name commits any text.
  canvas->beginRename(shape, element->name.value_or(QString()), std::nullopt, renameCommit(element->id, element->name));
}

// Asks the core which inline form belongs at this point of the shape, and falls back to a plain
// rename when it offers none.
QCoro::Task<void> AppModel::inlineAt(QString shape, QPointF at) {
  if (!canEdit() || !editing_ || !engine_ || !diagramId_) co_return;
  QPointer<AppModel> self(this);
  CoreArgs callArgs{*diagramId_, shape, at.x(), at.y(), JSONValue(view())};
  const auto form = co_await formObject(QStringLiteral("forms"), QStringLiteral("inline"), std::move(callArgs));
  if (!self) co_return;
  if (form) {
    showInline(shape, *form);
    co_return;
  }
  co_await beginRename(shape);
}

// Routes a core form by its kind: "name" becomes the canvas's own rename field, anything else goes
// to the editor hook and is shown as a popover over the form's box.
void AppModel::showInline(const QString& shape, const JSONValue::Object& form) {
  if (!canvas || !engine_ || !diagramId_) return;
  JSONValue::Object box;
  if (const auto it = form.find(QStringLiteral("box")); it != form.end() && it->second.object()) box = *it->second.object();
  const QRectF at(numberAt(box, "x"), numberAt(box, "y"), numberAt(box, "w"), numberAt(box, "h"));
  const QString kind = textAt(form, "kind");
  if (kind == QLatin1String("name")) {
    const QString text = textAt(form, "text");
    canvas->beginRename(shape, text, at, renameCommit(textAt(form, "node"), text));
    return;
  }
  QPointer<DiagramCanvas> target = canvas;
  // Detached, because showInline returns nothing to await. Everything it needs is passed by value,
  // so the form and shape references may end while it is suspended.
  [](QPointer<AppModel> self, QPointer<DiagramCanvas> target, std::shared_ptr<CoreEngine> engine, QString diagram,
     QString shape, JSONValue::Object form, QString kind, QRectF at) -> QCoro::Task<void> {
    QList<CoreEngine::Columns::TypeOption> types;
    // Only a column form needs the type list. If fetching it fails, types stays empty and the
    // editor still opens.
    if (kind == QLatin1String("column")) {
      try {
        auto inspecting = engine->inspect(std::nullopt, diagram, shape);
        const auto inspected = co_await inspecting;
        if (inspected.element) {
          auto listing = engine->columns(inspected.element->id);
          const auto columns = co_await listing;
          if (columns) types = columns->types;
        }
      } catch (...) {
      }
    }
    if (!self || !target) co_return;
    // The editor may call this after the canvas is gone, hence the guarded pointer.
    auto close = [target] {
      if (target) target->closeInline();
    };
    // The navigator's quick editor, attached by the composition root (a test's hook may stand in).
    QWidget* editor = self->commandHooks.inlineEditor ? self->commandHooks.inlineEditor(form, types, close) : nullptr;
    if (editor) target->showInline(editor, at);
  }(QPointer<AppModel>(this), target, engine_, *diagramId_, shape, form, kind, at);
}

// Collects the ids of the rows in one list of the node's form. No form, no such list or a list
// that is not an array gives an empty set; rows without a string id are skipped.
QCoro::Task<QSet<QString>> AppModel::memberRows(QString node, QString list) {
  QSet<QString> out;
  CoreArgs args{node};
  const auto form = co_await formObject(QStringLiteral("forms"), QStringLiteral("of"), std::move(args));
  if (!form) co_return out;
  const auto it = form->find(list);
  if (it == form->end() || !it->second.array()) co_return out;
  for (const auto& row : *it->second.array())
    if (row.object())
      if (const auto id = row.object()->find(QStringLiteral("id")); id != row.object()->end() && id->second.string())
        out.insert(*id->second.string());
  co_return out;
}

// Finds the new row by comparing the member ids before and after the edit, then opens the inline
// form for it.
QCoro::Task<void> AppModel::newMember(QString shape, QString node, QString op, QString list) {
  if (!engine_ || !diagramId_ || !edits.run) co_return;
  QPointer<AppModel> self(this);
  // Copied before the awaits, so the row's form is requested for the diagram the command started
  // in.
  const QString diagram = *diagramId_;
  const auto before = co_await memberRows(node, list);
  if (!self) co_return;
  CoreEngine::EditArgs args{node.toStdString()};
  const auto applied = co_await edits.run(op, std::move(args));
  if (!self || !applied) co_return;
  const auto after = co_await memberRows(node, list);
  if (!self) co_return;
  // For example, {a, b} before and {a, b, c} after leaves {c}. An empty difference means there is
  // no row to open.
  const auto added = after - before;
  if (added.isEmpty()) co_return;
  CoreArgs callArgs{diagram, shape, *added.begin(), JSONValue(view())};
  const auto form = co_await formObject(QStringLiteral("forms"), QStringLiteral("inlineRow"), std::move(callArgs));
  if (self && form) showInline(shape, *form);
}

QCoro::Task<void> AppModel::updateColumn(QString column, JSONValue::Object changes) {
  CoreEngine::EditArgs args{column.toStdString(), JSONValue(changes).any()};
  if (!edits.run) co_return;
  auto updating = edits.run(QStringLiteral("updateColumn"), std::move(args));
  co_await updating;
}

// Adds a column with default fields, then shows it chosen in the inspector. The node is set before
// the edit and inspected again after it, so that the lookup below can find the new column.
QCoro::Task<void> AppModel::addColumn(QString table) {
  if (!edits.run) co_return;
  QPointer<AppModel> self(this);
  // The name is also the key for finding the column afterwards, so it is fixed before the first
  // await.
  const QString name = columnsOf_ ? columnsOf_->unused : QStringLiteral("COLUMN1");
  setInspectedNode(table);
  const nlohmann::json fields{{"name", name.toStdString()}, {"type", 27}, {"length", 255}, {"nullable", true},
                              {"primaryKey", false}};
  CoreEngine::EditArgs args{table.toStdString(), fields};
  const auto applied = co_await edits.run(QStringLiteral("addColumn"), std::move(args));
  if (!self || !applied) co_return;
  setInspectorShown(true);
  setInspectorTab(InspectorTab::element);
  auto inspecting = commandHooks.inspect ? commandHooks.inspect() : inspect();
  co_await inspecting;
  if (!self) co_return;
  // Stays empty when no column has that name, which clears the earlier choice.
  std::optional<QString> chosen;
  if (columnsOf_)
    for (const auto& c : columnsOf_->columns)
      if (c.name == name) {
        chosen = c.id;
        break;
      }
  setChosenColumn(chosen);
}

QCoro::Task<void> AppModel::deleteColumn(CoreEngine::Columns::Column column) {
  if (!confirm(L(QStringLiteral("컬럼 {0} 을(를) 지울까요? (실행 취소로 되돌릴 수 있습니다)"), column.name),
               L(QStringLiteral("삭제"))) ||
      !edits.run)
    co_return;
  QPointer<AppModel> self(this);
  CoreEngine::EditArgs args{column.id.toStdString()};
  const auto applied = co_await edits.run(QStringLiteral("deleteColumn"), std::move(args));
  // The choice may have moved to another column during the edit; it is cleared only if it still
  // names the deleted one.
  if (self && applied && chosenColumn_ == column.id) setChosenColumn(std::nullopt);
}

// The command starts from a shape, but addColumn needs the element's id, so the shape is resolved
// first.
QCoro::Task<void> AppModel::newColumn(QString shape) {
  if (!engine_ || !diagramId_) co_return;
  QPointer<AppModel> self(this);
  auto finding = shapeElement(shape);
  const std::optional<CoreEngine::Inspected::Element> element = co_await finding;
  if (self && element) co_await addColumn(element->id);
}

// Follows a creation with the step the caller asked for: "text" opens the inspector, any other
// value starts a rename. Without a focus or a requested edit nothing happens.
QCoro::Task<void> AppModel::afterCreate(std::optional<CoreEngine::Focus> focus, std::optional<QString> edit) {
  if (!focus || !edit) co_return;
  if (*edit == QLatin1String("text")) {
    showInInspector(focus->shapeId);
    co_return;
  }
  if (!engine_ || !diagramId_) co_return;
  QPointer<AppModel> self(this);
  const auto engine = engine_;
  std::optional<CoreEngine::Inspected::Element> element;
  try {
    // Inspected by node id, not by shape, since the canvas may not hold the new shape yet.
    const auto inspected = co_await engine->inspect(focus->nodeId, *diagramId_, std::nullopt);
    element = inspected.element;
  } catch (...) {
    co_return;
  }
  if (!self || !element || !element->renamable) co_return;
  const QString text = element->name.value_or(QString());
  // An unnamed element passes an empty string as the old name here, so confirming an empty field
  // sends no edit, unlike in beginRename.
  auto commit = renameCommit(focus->nodeId, text);
  if (canvas && canvas->shapeById(focus->shapeId)) {
    canvas->beginRename(focus->shapeId, text, std::nullopt, std::move(commit));
    co_return;
  }
  // The shape is not on the canvas yet, so the rename is kept with its text and commit callback
  // instead of being dropped.
  pendingRename = PendingRename{focus->shapeId, text, std::move(commit)};
}

// Clears the inspected node, so that one set earlier, as addColumn does, does not stay beside the
// newly selected shape.
void AppModel::showInInspector(const QString& shape) {
  setSelectedShape(shape);
  setInspectedNode(std::nullopt);
  setInspectorTab(InspectorTab::element);
  setInspectorShown(true);
}
