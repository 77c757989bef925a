// The shape context menu: the core's description of a shape, and the actions that need the
// window model (formats, arrangement, member rows, fragments, return messages, SQL).
#include "Window/AppModel.h"

#include "Canvas/DiagramCanvas.h"

#include "KestrovaRender/PreparedScene.h"

namespace {
// Answers what the shape context menu offers and carries out the chosen action. shapeMenu asks the
// core for one object describing the shape; shapeAction takes the node and fragment from it, then
// picks a branch by the action's name. Changes to the model go through edits.run or a member that
// makes the edit, while other branches open a dialog, the inspector or an inline editor. An
// unknown action does nothing. The helpers treat a JSON value of the wrong type as missing.
std::optional<QString> textAt(const JSONValue::Object& object, const QString& key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->second.string()) return std::nullopt;
  return *it->second.string();
}
// The "shapes" argument when it is a list of texts, else the clicked shape alone.
QStringList shapesOr(const JSONValue::Object& args, const QString& shape) {
  const auto it = args.find(QStringLiteral("shapes"));
  if (it == args.end() || !it->second.array()) return {shape};
  QStringList out;
  for (const auto& v : *it->second.array()) {
    // One entry that is not text voids the whole list: ["a", 3] for clicked shape "b" gives just
    // "b", never a partial selection.
    if (!v.string()) return {shape};
    out.append(*v.string());
  }
  return out;
}
} // namespace

// formsNow answers without an await, so the result belongs to the diagram current at this moment.
// A missing engine or diagram and an answer that is not an object all give nullopt.
std::optional<JSONValue::Object> AppModel::shapeMenu(const QString& shape) {
  if (!engine_ || !diagramId_) return std::nullopt;
  const auto answer = engine_->formsNow(QStringLiteral("menu"), {*diagramId_, shape});
  if (!answer || !answer->object()) return std::nullopt;
  return *answer->object();
}

QCoro::Task<void> AppModel::shapeAction(QString action, QString shape, JSONValue::Object args) {
  if (!diagramId_) co_return;
  QPointer<AppModel> self(this);
  const QString diagram = *diagramId_;
  // An empty object stands in for a missing menu, so "format" or "edit" still work, while the
  // fragment actions find no key and return.
  const auto menu = shapeMenu(shape).value_or(JSONValue::Object{});
  const QString node = textAt(menu, QStringLiteral("node")).value_or(QString());
  std::optional<JSONValue::Object> fragment;
  if (const auto it = menu.find(QStringLiteral("fragment")); it != menu.end() && it->second.object())
    fragment = *it->second.object();
  const auto fragmentKey = [&](const char* key) {
    return fragment ? textAt(*fragment, QString::fromLatin1(key)) : std::nullopt;
  };
  // Kept as a named local because the coroutine reads the captured this through the closure, which
  // must live until the await ends. Without an edits.run hook the result is nullopt.
  const auto run = [this](QString op, CoreEngine::EditArgs editArgs) -> QCoro::Task<std::optional<CoreEngine::Applied>> {
    if (!edits.run) co_return std::nullopt;
    co_return co_await edits.run(std::move(op), std::move(editArgs));
  };
  // Each menu action maps to the edit and the menu key handed to newMember: "newOperation" gives
  // "addOperation" and "operations".
  static const QHash<QString, std::pair<QString, QString>> members{
      {QStringLiteral("newAttribute"), {QStringLiteral("addAttribute"), QStringLiteral("attributes")}},
      {QStringLiteral("newOperation"), {QStringLiteral("addOperation"), QStringLiteral("operations")}},
      {QStringLiteral("newProcedure"), {QStringLiteral("addProcedure"), QStringLiteral("procedures")}},
      {QStringLiteral("newTrigger"), {QStringLiteral("addTrigger"), QStringLiteral("triggers")}}};

  if (action == QLatin1String("format")) {
    // The shapes travel inside the dialog's name: a and b give "format:a,b".
    setDialog(QStringLiteral("format:") + shapesOr(args, shape).join(QLatin1Char(',')));
  } else if (action == QLatin1String("arrange")) {
    if (arrange)
      co_await arrange(textAt(args, QStringLiteral("mode")).value_or(QStringLiteral("lines")),
                       textAt(args, QStringLiteral("center")),
                       textAt(args, QStringLiteral("layout")).value_or(QStringLiteral("layered")));
  } else if (const auto m = members.constFind(action); m != members.constEnd()) {
    co_await newMember(shape, node, m->first, m->second);
  } else if (action == QLatin1String("edit")) {
    // Selection, canvas and inspector tab are all set before the await; nothing after it touches
    // the model, so no check of self is needed here.
    setSelectedShape(shape);
    setInspectedNode(std::nullopt);
    if (canvas) canvas->select(shape);
    setInspectorShown(true);
    setInspectorTab(InspectorTab::element);
    // Held in a variable before the await, as g++ 12 destroys temporaries of a conditional
    // co_await expression twice.
    auto inspecting = commandHooks.inspect ? commandHooks.inspect() : inspect();
    co_await inspecting;
  } else if (action == QLatin1String("operator")) {
    const auto id = fragmentKey("id");
    const auto op = textAt(args, QStringLiteral("op"));
    if (!id || !op) co_return;
    // Takes the fragment's id and the operator only; the operand edits below also need the
    // diagram.
    CoreEngine::EditArgs editArgs{id->toStdString(), op->toStdString()};
    co_await run(QStringLiteral("setOperator"), std::move(editArgs));
  } else if (action == QLatin1String("guard")) {
    if (!canvas) co_return;
    const auto* found = canvas->shapeById(shape);
    if (!found) co_return;
    // Normalized, so top() is the upper edge even if the height was negative. A frame at (10, 20)
    // sized 100 by 60 puts the editor at (60, 24).
    const QRectF frame = found->frame.normalized();
    co_await inlineAt(shape, QPointF(frame.center().x(), frame.top() + 4));
  } else if (action == QLatin1String("addOperand")) {
    const auto id = fragmentKey("id");
    if (!id) co_return;
    CoreEngine::EditArgs editArgs{diagram.toStdString(), id->toStdString()};
    co_await run(QStringLiteral("addOperand"), std::move(editArgs));
  } else if (action == QLatin1String("removeOperand")) {
    // Names the operand itself, not the fragment's "id" that adding one uses.
    const auto operand = fragmentKey("operand");
    if (!operand) co_return;
    CoreEngine::EditArgs editArgs{diagram.toStdString(), operand->toStdString()};
    co_await run(QStringLiteral("removeOperand"), std::move(editArgs));
  } else if (action == QLatin1String("deleteFragment")) {
    // Deletes the fragment's own shape, which may differ from the shape that was clicked.
    const auto own = fragmentKey("shape");
    if (!own) co_return;
    QStringList ids{*own};
    co_await deleteShapes(std::move(ids));
  } else if (action == QLatin1String("returnMessage")) {
    // The ids are collected before the edit, so the new message can be told by its absence: with
    // m1 and m2 before and m1, m2 and m3 after, m3 opens for typing.
    QSet<QString> before;
    if (scene_)
      for (const auto& s : scene_->shapes) before.insert(s.id);
    CoreEngine::EditArgs args{diagram.toStdString(), node.toStdString()};
    const auto applied = co_await run(QStringLiteral("addReturnFor"), std::move(args));
    // The window may have closed or lost its scene during the edit, so both are tested before the
    // shapes are read.
    if (!self || !applied || !scene_) co_return;
    for (const auto& s : scene_->shapes) {
      // Other shapes may be new in the scene too, hence the test for the type.
      if (before.contains(s.id) || s.type != QLatin1String("Message")) continue;
      co_await inlineAt(s.id, s.frame.normalized().center());
      break;
    }
  } else if (action == QLatin1String("generateSql")) {
    co_await generateSqlFor(shapesOr(args, shape));
  }
}
