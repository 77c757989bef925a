/*
 * Decodes the core's answers about lines, line menus, tools and requests, mostly leniently: a
 * field that is missing or of the wrong type falls back to a default or to none instead of failing
 * the answer. Answer text first goes through structured(), which throws DecodeError for broken
 * JSON. A top level of the wrong kind then gives an empty map or none, depending on the decoder.
 * Tool icons are rendered during decoding, and a failed icon leaves its tool in the list.
 */
#include "CoreScene.h"

#include "CoreRecords.h"

#include "KestrovaRender/PreparedScene.h"
#include "KestrovaRender/SceneImage.h"

namespace CoreScene {

namespace {

// The answer parsed; its top level must be an object or an array, as the platform's reader wants.
nlohmann::json structured(const QByteArray& utf8) {
  const nlohmann::json json = CoreRecord::parse(utf8);
  // A bare 12 or null is valid JSON but throws here, while an object where a list is wanted passes
  // and is left to the caller to turn down.
  if (!json.is_object() && !json.is_array()) throw CoreRecord::DecodeError("the answer is neither an object nor an array");
  return json;
}

// A value of another type counts as absent, so "label": 5 gives the fallback; an empty string is
// kept.
QString textOr(const nlohmann::json& o, const char* key, const QString& fallback) {
  const auto it = o.find(key);
  if (it == o.end() || !it->is_string()) return fallback;
  const auto& s = it->get_ref<const std::string&>();
  return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

std::optional<QString> optionalText(const nlohmann::json& o, const char* key) {
  const auto it = o.find(key);
  if (it == o.end() || !it->is_string()) return std::nullopt;
  return textOr(o, key, QString());
}

bool flagOr(const nlohmann::json& o, const char* key) {
  const auto it = o.find(key);
  // Only a JSON true counts; 1 and "true" give false.
  return it != o.end() && it->is_boolean() && it->get<bool>();
}

// A list of number lists, else none.
std::optional<PointList> pointList(const nlohmann::json& o, const char* key) {
  const auto it = o.find(key);
  if (it == o.end() || !it->is_array()) return std::nullopt;
  PointList out;
  for (const auto& entry : *it) {
    // One bad entry discards the whole list: [[1,2],["a"]] gives none, while [] gives an empty
    // list. The length of the entries is not checked here.
    if (!entry.is_array()) return std::nullopt;
    QList<double> numbers;
    for (const auto& n : entry) {
      if (!n.is_number()) return std::nullopt;
      numbers.push_back(n.get<double>());
    }
    out.push_back(std::move(numbers));
  }
  return out;
}

} // namespace

Line Line::decode(const nlohmann::json& json) {
  Line line;
  if (const auto points = pointList(json, "points")) {
    // A point needs two numbers; an entry with fewer is passed over.
    for (const auto& p : *points)
      if (p.size() >= 2) line.points.push_back(QPointF(p[0], p[1]));
  }
  const auto caption = json.find("caption");
  if (caption != json.end() && caption->is_object()) {
    bool numbers = true;
    // Every member has to be a number, even one not read below: {"x":1,"note":"a"} sets no
    // caption, while {"x":1} gives a rectangle at 1,0 of zero size.
    for (const auto& [key, value] : caption->items()) numbers = numbers && value.is_number();
    if (numbers) {
      // The contains() test must come first, as operator[] on a const object requires the key to
      // exist.
      const auto n = [&](const char* key) { return caption->contains(key) ? (*caption)[key].get<double>() : 0.0; };
      line.caption = QRectF(n("x"), n("y"), n("w"), n("h"));
    }
  }
  return line;
}

LineMenu LineMenu::decode(const nlohmann::json& json) {
  if (!json.is_object()) throw CoreRecord::DecodeError("the line menu is not an object");
  LineMenu menu;
  const auto bends = json.find("bends");
  // Only integers written as such count: 2.0 is a float to the parser and leaves the default.
  if (bends != json.end() && bends->is_number_integer()) menu.bends = bends->get<std::int64_t>();
  menu.squareOne = pointList(json, "squareOne");
  menu.squareAll = pointList(json, "squareAll");
  menu.straighten = pointList(json, "straighten");
  menu.elbow = pointList(json, "elbow");
  menu.deleteBend = pointList(json, "deleteBend");
  return menu;
}

// Leaves the icon unset; decodeTools() fills it in afterwards.
Tool Tool::decode(const nlohmann::json& o) {
  Tool t;
  t.tool = optionalText(o, "id");
  t.label = textOr(o, "label", QString());
  t.vp = textOr(o, "vp", QString());
  t.mode = textOr(o, "mode", QStringLiteral("pick"));
  t.group = textOr(o, "group", QStringLiteral("diagram"));
  t.edit = optionalText(o, "edit");
  t.single = flagOr(o, "single");
  t.area = flagOr(o, "area");
  return t;
}

QMap<QString, Line> decodeLines(const QByteArray& utf8) {
  const nlohmann::json json = structured(utf8);
  QMap<QString, Line> out;
  if (!json.is_object()) return out;
  // All values are checked before one is decoded, so a single non-object gives an empty map, not a
  // partial one.
  for (const auto& [key, value] : json.items())
    if (!value.is_object()) return {};
  for (const auto& [key, value] : json.items()) out.insert(QString::fromStdString(key), Line::decode(value));
  return out;
}

QImage iconImage(const nlohmann::json& scene) {
  try {
    const std::string text = scene.dump();
    // The view borrows the bytes of `text`, which therefore has to stay alive through this call.
    const PreparedScene prepared = PreparedScene::fromJson(QByteArrayView(text.data(), qsizetype(text.size())));
    return SceneImage::icon(prepared, 16, 2);
  } catch (const std::exception&) {
    return QImage();
  }
}

std::optional<QList<Tool>> decodeTools(const QByteArray& utf8) {
  const nlohmann::json json = structured(utf8);
  if (!json.is_array()) return std::nullopt;
  // Checked up front so that no icon is rendered for a list that is then refused.
  for (const auto& item : json)
    if (!item.is_object()) return std::nullopt;
  QList<Tool> out;
  for (const auto& item : json) {
    Tool t = Tool::decode(item);
    const auto icon = item.find("icon");
    if (icon != item.end() && icon->is_object()) t.icon = iconImage(*icon);
    out.push_back(std::move(t));
  }
  return out;
}

std::optional<std::vector<nlohmann::json>> decodeRequest(const QByteArray& utf8) {
  const nlohmann::json json = structured(utf8);
  if (!json.is_array()) return std::nullopt;
  // Copies the elements, so the result outlives the parsed answer. Their types are not checked,
  // and [] gives an empty vector, not none.
  return std::vector<nlohmann::json>(json.begin(), json.end());
}

} // namespace CoreScene
