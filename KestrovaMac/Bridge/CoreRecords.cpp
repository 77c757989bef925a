/*
 * Parses answer text and turns the resulting JSON into record structs, throwing DecodeError at the
 * first value that does not fit. Field::find settles whether a field is present; the required
 * readers turn its null into an error and the optional ones into none, and type checks come after
 * that. Each record's decode first checks that it was given an object, then reads the fields one
 * by one, handing nested records to their own decode. A throw abandons the record being built, so
 * callers get a whole record or none.
 */
#include "CoreRecords.h"

#include <QByteArray>

#include <cmath>

namespace CoreRecord {

namespace {
// Never returns, so callers may dereference or return right after their check. The message reads
// like "id": missing.
[[noreturn]] void fail(const std::string& key, const char* problem) {
  throw DecodeError("\"" + key + "\": " + problem);
}

// The key serves the error for a non-array; a bad element throws from DiagramInfo::decode and
// names its own field, not its position in the list.
QList<DiagramInfo> diagramList(const nlohmann::json& value, const std::string& key) {
  if (!value.is_array()) fail(key, "expected an array");
  QList<DiagramInfo> out;
  out.reserve(qsizetype(value.size()));
  for (const auto& item : value) out.push_back(DiagramInfo::decode(item));
  return out;
}

// None means the field was missing or null, while [] gives an empty list, so callers can tell the
// two apart.
std::optional<QList<DiagramInfo>> optionalDiagrams(const nlohmann::json& object, const char* key) {
  const auto* value = Field::find(object, key);
  if (!value) return std::nullopt;
  return diagramList(*value, key);
}

// The reference points into the given object and is valid only as long as that JSON lives.
const nlohmann::json& required(const nlohmann::json& object, const char* key) {
  const auto* value = Field::find(object, key);
  if (!value) fail(key, "missing");
  return *value;
}
} // namespace

namespace Field {

// `what` takes the place of a key in the error, as in "Focus": expected an object.
const nlohmann::json& object(const nlohmann::json& value, const char* what) {
  if (!value.is_object()) fail(what, "expected an object");
  return value;
}

// {"parent": null} and {} both give a null pointer here, which is what makes null count as missing
// for the readers built on it.
const nlohmann::json* find(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

QString asText(const nlohmann::json& value, const std::string& key) {
  if (!value.is_string()) fail(key, "expected a string");
  // Borrows the string instead of copying it; the explicit size below keeps text with an embedded
  // NUL whole.
  const auto& s = value.get_ref<const std::string&>();
  return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

std::int64_t asInteger(const nlohmann::json& value, const std::string& key) {
  // The parser keeps non-negative integers as unsigned; is_number_integer() covers both.
  if (value.is_number_unsigned()) {
    const auto u = value.get<std::uint64_t>();
    // Checked while still unsigned, because the signed conversion would wrap: 9223372036854775807
    // passes, 9223372036854775808 fails.
    if (u > std::uint64_t(INT64_MAX)) fail(key, "integer out of range");
    return std::int64_t(u);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_number_float()) {
    // 2.0 or 1e3 are whole numbers written otherwise.
    const double d = value.get<double>();
    // The upper bound is exclusive because INT64_MAX has no exact double: it would round up to
    // 2^63, which does not fit the cast below. -2^63 is exact and allowed. 1.5 fails the trunc
    // test, 1e19 the range.
    if (std::isfinite(d) && std::trunc(d) == d && d >= -9223372036854775808.0 && d < 9223372036854775808.0) {
      return std::int64_t(d);
    }
    fail(key, "expected a whole number");
  }
  // Reached by values that are not numbers, including true and null.
  fail(key, "expected an integer");
}

bool asBoolean(const nlohmann::json& value, const std::string& key) {
  if (!value.is_boolean()) fail(key, "expected true or false");
  return value.get<bool>();
}

QString text(const nlohmann::json& object, const char* key) { return asText(required(object, key), key); }

// Optional covers absence only: a present value of another type still throws.
std::optional<QString> optionalText(const nlohmann::json& object, const char* key) {
  const auto* value = find(object, key);
  if (!value) return std::nullopt;
  return asText(*value, key);
}

std::int64_t integer(const nlohmann::json& object, const char* key) { return asInteger(required(object, key), key); }

std::optional<std::int64_t> optionalInteger(const nlohmann::json& object, const char* key) {
  const auto* value = find(object, key);
  if (!value) return std::nullopt;
  return asInteger(*value, key);
}

bool boolean(const nlohmann::json& object, const char* key) { return asBoolean(required(object, key), key); }

const nlohmann::json& required(const nlohmann::json& object, const char* key) { return CoreRecord::required(object, key); }

const nlohmann::json& array(const nlohmann::json& object, const char* key) {
  const auto& value = required(object, key);
  if (!value.is_array()) fail(key, "expected an array");
  return value;
}

const nlohmann::json* optionalArray(const nlohmann::json& object, const char* key) {
  const auto* value = find(object, key);
  if (value && !value->is_array()) fail(key, "expected an array");
  return value;
}

namespace {
// Expects a value already checked to be an array. One entry that is not a string fails the whole
// list, and the error names the list's key.
QList<QString> texts(const nlohmann::json& list, const char* key) {
  QList<QString> out;
  out.reserve(qsizetype(list.size()));
  for (const auto& item : list) out.push_back(asText(item, key));
  return out;
}
} // namespace

QList<QString> textList(const nlohmann::json& object, const char* key) { return texts(array(object, key), key); }

std::optional<QList<QString>> optionalTextList(const nlohmann::json& object, const char* key) {
  const auto* list = optionalArray(object, key);
  if (!list) return std::nullopt;
  return texts(*list, key);
}

} // namespace Field

nlohmann::json parse(const QByteArray& utf8) {
  try {
    // Empty input is a parse error too, so it also ends as DecodeError, the one type callers have
    // to handle.
    return nlohmann::json::parse(utf8.constBegin(), utf8.constEnd());
  } catch (const nlohmann::json::parse_error& e) {
    throw DecodeError(e.what());
  }
}

DiagramInfo DiagramInfo::decode(const nlohmann::json& json) {
  const auto& o = Field::object(json, "DiagramInfo");
  // The values are matched to members by position, so they must follow the declaration order;
  // swapping two texts would still compile. Braces evaluate left to right, so with both id and
  // name missing the error names id.
  return DiagramInfo{Field::text(o, "id"),       Field::text(o, "name"),           Field::text(o, "type"),
                     Field::integer(o, "shapes"), Field::optionalText(o, "parent"), Field::text(o, "path")};
}

EditState EditState::decode(const nlohmann::json& json) {
  const auto& o = Field::object(json, "EditState");
  return EditState{Field::boolean(o, "canUndo"),     Field::boolean(o, "canRedo"), Field::optionalText(o, "undo"),
                   Field::optionalText(o, "redo"), Field::boolean(o, "dirty"),   Field::integer(o, "edits")};
}

Focus Focus::decode(const nlohmann::json& json) {
  const auto& o = Field::object(json, "Focus");
  return Focus{Field::text(o, "shapeId"), Field::text(o, "nodeId")};
}

Opened Opened::decode(const nlohmann::json& json) {
  const auto& o = Field::object(json, "Opened");
  Opened out;
  out.name = Field::text(o, "name");
  out.warnings = Field::integer(o, "warnings");
  if (const auto* ms = Field::find(o, "ms")) {
    if (!ms->is_object()) fail("ms", "expected an object");
    QMap<QString, std::int64_t> steps;
    for (const auto& [step, value] : ms->items()) {
      // The prefix tells a step from a top-level field: a bad step "read" is reported as
      // "ms.read". A null step fails as well, since asInteger does not treat null as absent.
      steps.insert(QString::fromStdString(step), Field::asInteger(value, "ms." + step));
    }
    out.ms = std::move(steps);
  }
  out.database = Field::optionalText(o, "database");
  out.models = Field::integer(o, "models");
  out.diagrams = diagramList(required(o, "diagrams"), "diagrams");
  return out;
}

Applied Applied::decode(const nlohmann::json& json) {
  const auto& o = Field::object(json, "Applied");
  Applied out;
  out.revision = Field::optionalInteger(o, "revision");
  out.label = Field::optionalText(o, "label");
  if (const auto* rest = Field::find(o, "rest")) out.rest = JSONValue::decode(*rest);
  // A missing or null focus leaves none, but a present one must decode completely or the whole
  // answer fails.
  if (const auto* focus = Field::find(o, "focus")) out.focus = Focus::decode(*focus);
  out.model = Field::boolean(o, "model");
  out.diagrams = optionalDiagrams(o, "diagrams");
  out.models = Field::optionalInteger(o, "models");
  out.state = EditState::decode(required(o, "state"));
  out.edit = Field::optionalText(o, "edit");
  return out;
}

Stepped Stepped::decode(const nlohmann::json& json) {
  const auto& o = Field::object(json, "Stepped");
  Stepped out;
  out.label = Field::text(o, "label");
  out.body = Field::text(o, "body");
  out.model = Field::boolean(o, "model");
  out.diagrams = optionalDiagrams(o, "diagrams");
  out.models = Field::optionalInteger(o, "models");
  out.state = EditState::decode(required(o, "state"));
  return out;
}

// Covers the same fields as the defaulted operator==, so equal records hash alike.
size_t qHash(const DiagramInfo& info, size_t seed) noexcept {
  // An absent parent and an empty one must not collide: hash a presence flag first.
  return qHashMulti(seed, info.id, info.name, info.type, info.shapes, info.parent.has_value(),
                    info.parent.value_or(QString()), info.path);
}

} // namespace CoreRecord
