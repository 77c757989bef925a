/*
 * Turns the core's JSON answers into plain values. The small readers at the top each check one
 * field and throw Bad on a mismatch; operation() and model() combine them, so one bad field
 * anywhere unwinds the whole decode. read() and decode() catch Bad and return an empty result,
 * which keeps the exception inside this code. The rest looks up a line's key and maps layouts and
 * HTTP methods to text and colours.
 */
#include "ApiDoc/ApiDocModel.h"

#include <nlohmann/json.hpp>

using Json = nlohmann::json;

namespace {

// A decoding step that failed: the whole value fails.
struct Bad {};

// A null value counts as missing. The reference points into o and is valid only as long as o is.
const Json& need(const Json& o, const char* key) {
  const auto it = o.find(key);
  if (it == o.end() || it->is_null()) throw Bad{};
  return *it;
}

QString text(const Json& o, const char* key) {
  const Json& v = need(o, key);
  if (!v.is_string()) throw Bad{};
  return QString::fromStdString(v.get<std::string>());
}

// Missing and null both give nothing, but a value of another type still fails the document.
std::optional<QString> optionalText(const Json& o, const char* key) {
  const auto it = o.find(key);
  if (it == o.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) throw Bad{};
  return QString::fromStdString(it->get<std::string>());
}

bool flag(const Json& o, const char* key) {
  const Json& v = need(o, key);
  if (!v.is_boolean()) throw Bad{};
  return v.get<bool>();
}

// Accepts JSON integers only: 3 passes, 3.0 fails.
qint64 whole(const Json& v) {
  if (!v.is_number_integer()) throw Bad{};
  return v.get<qint64>();
}

// The key must be there even when there is nothing to list: an empty array gives an empty list, a
// missing one fails.
template <typename T, typename F>
QList<T> list(const Json& o, const char* key, F each) {
  const Json& v = need(o, key);
  if (!v.is_array()) throw Bad{};
  QList<T> out;
  for (const Json& e : v) {
    if (!e.is_object()) throw Bad{};
    out.append(each(e));
  }
  return out;
}

ApiDocModel::Operation operation(const Json& o) {
  ApiDocModel::Operation op;
  op.key = text(o, "key");
  op.method = text(o, "method");
  op.path = text(o, "path");
  op.operationId = optionalText(o, "operationId");
  op.summary = optionalText(o, "summary");
  op.description = optionalText(o, "description");
  op.deprecated = flag(o, "deprecated");
  op.params = list<ApiDocModel::Param>(o, "params", [](const Json& p) {
    return ApiDocModel::Param{text(p, "name"), text(p, "in"), flag(p, "required"), text(p, "type"), optionalText(p, "description")};
  });
  if (const auto it = o.find("request"); it != o.end() && !it->is_null()) {
    if (!it->is_object()) throw Bad{};
    op.request = ApiDocModel::Request{text(*it, "type"), flag(*it, "required"), optionalText(*it, "description")};
  }
  op.responses = list<ApiDocModel::Response>(o, "responses", [](const Json& r) {
    return ApiDocModel::Response{text(r, "code"), optionalText(r, "description"), optionalText(r, "type")};
  });
  return op;
}

ApiDocModel model(const Json& o) {
  ApiDocModel m;
  m.title = text(o, "title");
  m.version = optionalText(o, "version");
  m.spec = text(o, "spec");
  m.description = optionalText(o, "description");
  m.groups = list<ApiDocModel::Group>(o, "groups", [](const Json& g) {
    return ApiDocModel::Group{text(g, "name"), list<ApiDocModel::Operation>(g, "operations", operation)};
  });
  m.schemas = list<ApiDocModel::Schema>(o, "schemas", [](const Json& s) {
    ApiDocModel::Schema schema{text(s, "name"), optionalText(s, "description"), {}, {}};
    schema.props = list<ApiDocModel::Property>(s, "props", [](const Json& p) {
      return ApiDocModel::Property{text(p, "name"), text(p, "type"), flag(p, "required"), optionalText(p, "description")};
    });
    // These entries are plain strings, so list(), which demands objects, does not fit.
    const Json& ops = need(s, "operations");
    if (!ops.is_array()) throw Bad{};
    for (const Json& e : ops) {
      if (!e.is_string()) throw Bad{};
      schema.operations.append(QString::fromStdString(e.get<std::string>()));
    }
    return schema;
  });
  // Taken as sent, not checked against the operations in the groups.
  m.operationCount = whole(need(o, "operationCount"));
  return m;
}

} // namespace

ApiDocRead ApiDocModel::read(const std::optional<QByteArray>& answer) {
  if (!answer) return {};
  // With exceptions turned off, broken JSON comes back as a discarded value, tested on the next
  // line.
  const Json top = Json::parse(answer->constData(), answer->constData() + answer->size(), nullptr, false);
  if (top.is_discarded() || !top.is_object()) return {};
  // Looked at first, so an error text wins even if a model is also present.
  if (const auto error = top.find("error"); error != top.end() && error->is_string())
    return {std::nullopt, QString::fromStdString(error->get<std::string>())};
  const auto value = top.find("model");
  if (value == top.end() || !value->is_object()) return {};
  try {
    return {::model(*value), std::nullopt};
  } catch (const Bad&) {
    return {};
  }
}

std::optional<QString> ApiDocLine::keyAt(const QList<ApiDocLine>& lines, qint64 line) {
  for (const ApiDocLine& l : lines)
    if (l.from <= line && line <= l.to) return l.key;
  for (const ApiDocLine& l : lines)
    if (l.via && *l.via == line) return l.key;
  return std::nullopt;
}

// An empty array is a valid, empty map, unlike an answer that fails to decode.
std::optional<QList<ApiDocLine>> ApiDocLine::decode(const QByteArray& answer) {
  const Json top = Json::parse(answer.constData(), answer.constData() + answer.size(), nullptr, false);
  if (top.is_discarded() || !top.is_array()) return std::nullopt;
  QList<ApiDocLine> out;
  try {
    for (const Json& e : top) {
      if (!e.is_object()) return std::nullopt;
      ApiDocLine line{text(e, "key"), whole(need(e, "from")), whole(need(e, "to")), std::nullopt};
      if (const auto via = e.find("via"); via != e.end() && !via->is_null()) line.via = whole(*via);
      out.append(std::move(line));
    }
  } catch (const Bad&) {
    return std::nullopt;
  }
  return out;
}

namespace ApiDocLayouts {

// ApiDocLayoutSetting stores these words, so renaming one would make a saved choice fall back to
// split.
QString raw(ApiDocLayout layout) {
  switch (layout) {
  case ApiDocLayout::editor: return QStringLiteral("editor");
  case ApiDocLayout::split: return QStringLiteral("split");
  case ApiDocLayout::viewer: return QStringLiteral("viewer");
  }
  return {};
}

// Searches all() through raw(), so a new layout must be added to both. Unknown text gives nothing
// here, not split.
std::optional<ApiDocLayout> fromRaw(const QString& raw) {
  for (ApiDocLayout l : all())
    if (ApiDocLayouts::raw(l) == raw) return l;
  return std::nullopt;
}

QList<ApiDocLayout> all() { return {ApiDocLayout::editor, ApiDocLayout::split, ApiDocLayout::viewer}; }

} // namespace ApiDocLayouts

namespace ApiMethodColor {

// Case does not matter; a method not named here, such as OPTIONS, gets the last blue.
QColor of(const QString& method) {
  const QString m = method.toLower();
  if (m == u"get") return QColor(97, 175, 254);
  if (m == u"post") return QColor(73, 204, 144);
  if (m == u"put") return QColor(252, 161, 48);
  if (m == u"delete") return QColor(249, 62, 62);
  if (m == u"patch") return QColor(80, 227, 194);
  if (m == u"head") return QColor(144, 18, 254);
  return QColor(13, 90, 167);
}

} // namespace ApiMethodColor
