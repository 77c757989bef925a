// The forms group of the core: element forms, quick editors, table specifications, the shared
// choice lists and parameter texts. Answers are decoded on the caller's thread.
#include "CoreWorker.h"

namespace {

const QString kForms = QStringLiteral("forms");

// Throws DecodeError when the top level is not the object or array asked for; any other kind
// passes unchecked. The callers dereference object() or array() without a test of their own and
// rely on this check.
JSONValue decoded(const QByteArray& text, JSONValue::Kind kind, const QString& op) {
  const nlohmann::json parsed = CoreRecord::parse(text);
  if ((kind == JSONValue::ObjectKind && !parsed.is_object()) || (kind == JSONValue::ArrayKind && !parsed.is_array()))
    throw CoreEngine::DecodeError("forms." + op.toStdString() + ": the answer has another shape");
  return JSONValue::decode(parsed);
}

} // namespace

// A script null or undefined gives nullopt, while the JSON text null reaches decoded() and throws,
// since it is not an object. A script exception arrives as a Failure from groupText instead.
QCoro::Task<std::optional<CoreEngine::Form>> CoreEngine::formsObject(QString op, CoreArgs args) {
  // op is copied here, not moved, because decoded() still needs it for its message.
  const std::optional<QByteArray> text = co_await group(kForms, op, std::move(args));
  if (!text) co_return std::nullopt;
  co_return *decoded(*text, JSONValue::ObjectKind, op).object();
}

QCoro::Task<std::optional<CoreEngine::Form>> CoreEngine::formOf(QString node) {
  return formsObject(QStringLiteral("of"), {std::move(node)});
}

QCoro::Task<std::optional<CoreEngine::Form>> CoreEngine::inlineForm(QString diagram, QString shape, double x, double y,
                                                                    JSONValue::Object view) {
  return formsObject(QStringLiteral("inline"), {std::move(diagram), std::move(shape), x, y, JSONValue(std::move(view))});
}

QCoro::Task<std::optional<CoreEngine::Form>> CoreEngine::inlineRow(QString diagram, QString shape, QString row,
                                                                   JSONValue::Object view) {
  return formsObject(QStringLiteral("inlineRow"),
                     {std::move(diagram), std::move(shape), std::move(row), JSONValue(std::move(view))});
}

QCoro::Task<std::optional<CoreEngine::Form>> CoreEngine::tableSpec(std::optional<QString> diagram, QString id) {
  return formsObject(QStringLiteral("tableSpec"), {std::move(diagram), std::move(id)});
}

// Unlike the other forms, the lists are required: no answer is an error here, not an empty
// optional.
QCoro::Task<CoreEngine::Form> CoreEngine::formLists() {
  const std::optional<Form> lists = co_await formsObject(QStringLiteral("lists"), CoreArgs());
  if (!lists) throw DecodeError("forms.lists: no answer");
  co_return *lists;
}

// op picks the method of the forms group. Having no rows must be answered as [], which gives an
// empty array; a null answer throws.
QCoro::Task<JSONValue::Array> CoreEngine::parameterRows(QString op, QString node, QString text) {
  CoreArgs args{std::move(node), std::move(text)};
  const std::optional<QByteArray> answer = co_await group(kForms, op, std::move(args));
  if (!answer) throw DecodeError("forms." + op.toStdString() + ": no answer");
  co_return *decoded(*answer, JSONValue::ArrayKind, op).array();
}
