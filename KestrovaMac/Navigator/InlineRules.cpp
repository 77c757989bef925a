/*
 * Turns a loaded form into editable values and, given the edited values, works out the smallest
 * edit that carries the difference. load and edit read the same keys with the same helpers, so
 * values passed back untouched compare equal and yield an empty op. The functions keep no state
 * between calls: edit takes its baseline from the form each time. A refused length ends the
 * comparison early, before any operation is named.
 */
#include "Navigator/InlineRules.h"

#include "Bridge/FormObject.h"
#include "Bridge/ColumnRules.h"
#include "Views/ShortcutTable.h"

#include "KestrovaServer/Words.h"

#include <QRegularExpression>

namespace InlineRules {
namespace {

// Folds a missing number into -1, the mark for "no code" that Values uses.
int code(const JSONValue::Object& form, const char* key) {
  const auto n = FormObject::number(form, key);
  return n ? int(*n) : -1;
}

// Unlike code, keeps a missing number apart from a real one, since a column without a length must
// differ from one with any length.
std::optional<std::int64_t> whole(const JSONValue::Object& form, const char* key) {
  const auto n = FormObject::number(form, key);
  return n ? std::optional<std::int64_t>(qint64(*n)) : std::nullopt;
}

// A visibility of -1 goes out as JSON null, so the absence of a code is sent as such and not as
// the number -1.
nlohmann::json visibilityValue(int visibility) {
  return visibility == -1 ? nlohmann::json() : nlohmann::json(visibility);
}

} // namespace

// The form's "text" fills both name and text, as it holds the name for named elements and the
// content for notes, shape texts and guards. "type" is likewise read twice: as text for attributes
// and as a code for columns.
Values load(const JSONValue::Object& form) {
  Values v;
  v.name = FormObject::text(form, "text");
  v.text = v.name;
  v.type = FormObject::text(form, "type");
  v.typeCode = code(form, "type");
  v.length = ColumnRules::sizeText(whole(form, "length"), whole(form, "scale"));
  v.comment = FormObject::text(form, "comment");
  v.visibility = code(form, "visibility");
  v.parameters = FormObject::text(form, "parameters");
  v.returnType = FormObject::text(form, "returnType");
  return v;
}

QString title(const QString& kind) {
  static const QHash<QString, QString> titles{
      {QStringLiteral("column"), QStringLiteral("컬럼")},     {QStringLiteral("attribute"), QStringLiteral("속성")},
      {QStringLiteral("operation"), QStringLiteral("오퍼레이션")}, {QStringLiteral("procedure"), QStringLiteral("프로시저")},
      {QStringLiteral("trigger"), QStringLiteral("트리거")},   {QStringLiteral("note"), QStringLiteral("메모 내용")},
      {QStringLiteral("shape-text"), QStringLiteral("글")},   {QStringLiteral("guard"), QStringLiteral("조건")},
  };
  return L(titles.value(kind, QStringLiteral("이름")));
}

bool textKind(const QString& kind) { return kind == QLatin1String("note") || kind == QLatin1String("shape-text"); }

QString hint(const QString& kind) {
  return textKind(kind) ? ShortcutTable::shown(L(QStringLiteral("⌘↵ 적용 · Esc 취소")))
                        : L(QStringLiteral("↵ 적용 · Esc 취소"));
}

// Needs the key to be present and to hold a true boolean; any other value counts as a single line.
bool multiline(const JSONValue::Object& form) {
  const auto it = form.find(QStringLiteral("multiline"));
  return it != form.end() && it->second.boolean() && *it->second.boolean();
}

Length readLength(const QString& typed) {
  // Strips spaces and tabs at both ends, so " 10,2 " is read as "10,2", giving value 10 and scale
  // 2.
  static const QRegularExpression blanks(QStringLiteral("^[ \\t]+|[ \\t]+$"));
  const QString text = QString(typed).remove(blanks);
  if (text.isEmpty()) return {};
  // As in the column editor: a text that is no size is refused, never sent as "no length".
  if (const auto size = ColumnRules::size(text)) return {size->length, std::nullopt, size->scale};
  return {std::nullopt, L(QStringLiteral("길이는 정수로, 정밀도와 소수 자릿수는 10,2 처럼 적으세요: {0}"), text)};
}

// Text kinds send their whole text as the value; the others collect only the changed keys in an
// object. first is the node, except for a shape text, which is addressed by its shape.
Edit edit(const JSONValue::Object& form, const Values& v) {
  const QString kind = FormObject::text(form, "kind");
  const QString text = FormObject::text(form, "text");
  const nlohmann::json node = FormObject::text(form, "node").toStdString();
  Edit out;
  out.first = node;
  if (kind == QLatin1String("note") || kind == QLatin1String("shape-text") || kind == QLatin1String("guard")) {
    // Compared untrimmed, so a change in blanks alone is sent, and emptied text goes out as an
    // empty string.
    if (v.text == text) return out;
    out.op = kind == QLatin1String("note")         ? QStringLiteral("setDocumentation")
             : kind == QLatin1String("shape-text") ? QStringLiteral("setShapeText")
                                                   : QStringLiteral("setGuard");
    if (kind == QLatin1String("shape-text")) out.first = FormObject::text(form, "shape").toStdString();
    out.value = v.text.toStdString();
    return out;
  }
  nlohmann::json changes = nlohmann::json::object();
  // A name goes trimmed, as every name field sends it; a blank one is never sent.
  const QString name = v.name.trimmed();
  // With "id" stored, typing " id " trims back to "id" and adds no change.
  if (!name.isEmpty() && name != text) changes["name"] = name.toStdString();
  if (kind == QLatin1String("trigger")) {
    if (!changes.empty()) out.op = QStringLiteral("updateTrigger");
  } else if (kind == QLatin1String("column")) {
    // -1 is not sent, so a column's type can be replaced here but not removed.
    if (v.typeCode != -1 && v.typeCode != code(form, "type")) changes["type"] = v.typeCode;
    const auto stored = whole(form, "length");
    const Length length = readLength(v.length);
    if (length.refused) {
      // Returns before op is set, so a changed name is held back together with the bad length.
      out.refused = length.refused;
      return out;
    }
    // Stored 10 and typed "10,2" hands old and new size to sizeChanges. An emptied field sends
    // null to clear a stored length, and sends nothing when there was none.
    if (length.value)
      changes.update(ColumnRules::sizeChanges(stored, whole(form, "scale"), {*length.value, length.scale}));
    else if (stored)
      changes["length"] = nullptr;
    if (!multiline(form) && v.comment != FormObject::text(form, "comment")) changes["documentation"] = v.comment.toStdString();
    if (!changes.empty()) out.op = QStringLiteral("updateColumn");
  } else if (kind == QLatin1String("attribute") || kind == QLatin1String("operation")) {
    if (kind == QLatin1String("attribute") && v.type != FormObject::text(form, "type")) changes["type"] = v.type.toStdString();
    if (kind == QLatin1String("operation") && v.returnType != FormObject::text(form, "returnType"))
      changes["returnType"] = v.returnType.toStdString();
    if (v.visibility != code(form, "visibility")) changes["visibility"] = visibilityValue(v.visibility);
    // Set provisionally, because changed parameters alone also need this op; it is cleared below
    // if nothing changed.
    out.op = kind == QLatin1String("attribute") ? QStringLiteral("updateAttribute") : QStringLiteral("updateOperation");
  } else if (kind == QLatin1String("procedure")) {
    out.op = QStringLiteral("updateProcedure");
  } else {
    return out;
  }
  if ((kind == QLatin1String("operation") || kind == QLatin1String("procedure")) &&
      v.parameters != FormObject::text(form, "parameters")) {
    out.parametersOp = kind == QLatin1String("operation") ? QStringLiteral("operationParameters") : QStringLiteral("procedureParameters");
    out.parameters = v.parameters;
  }
  // A changed parameter text keeps op alive even with no other change, since its rows are added to
  // value only at sending time.
  if (changes.empty() && out.parametersOp.isEmpty()) out.op.clear();
  out.value = std::move(changes);
  return out;
}

// An empty text is contained in every name, so an empty field gets the first 15 names.
QStringList suggestions(const QStringList& names, const QString& text) {
  QStringList out;
  const QString needle = text.toLower();
  for (const QString& name : names) {
    if (out.size() == 15) break;
    if (name.toLower().contains(needle)) out << name;
  }
  return out;
}

} // namespace InlineRules
