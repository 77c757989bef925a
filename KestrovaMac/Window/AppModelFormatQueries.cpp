// The format sheet's targets and its questions to the core: the offered choices and one shape's
// fill, line and font. Whatever goes wrong, the answer is the fixed fallback.
#include "Window/AppModel.h"

#include "KestrovaRender/PreparedScene.h"

#include <cmath>

namespace {

using Json = nlohmann::json;

// The answer as a JSON object; none for a missing engine answer, no JSON or another top level.
std::optional<Json> objectOf(const std::optional<QByteArray>& bytes) {
  // With exceptions switched off, broken JSON comes back as a discarded value, which is tested
  // before the object check.
  if (!bytes) return std::nullopt;
  Json j = Json::parse(bytes->constData(), bytes->constData() + bytes->size(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  return j;
}

// Clamped before the cast, since converting a double outside the int range is undefined behaviour:
// 3e9 becomes 2147483647. Fractions are cut toward zero, so 2.9 gives 2 and -2.9 gives -2. Callers
// check is_number() first, as get<double>() throws on a string.
int whole(const Json& n) { return static_cast<int>(std::trunc(std::clamp(n.get<double>(), -2147483648.0, 2147483647.0))); }

// An array of numbers as integers; none when it is no such array.
std::optional<QList<int>> ints(const Json& j) {
  if (!j.is_array()) return std::nullopt;
  QList<int> out;
  for (const Json& n : j) {
    // One entry that is no number rejects the whole array, while an empty array is a valid, empty
    // list.
    if (!n.is_number()) return std::nullopt;
    out.append(whole(n));
  }
  return out;
}
std::optional<QList<double>> doubles(const Json& j) {
  if (!j.is_array()) return std::nullopt;
  QList<double> out;
  for (const Json& n : j) {
    if (!n.is_number()) return std::nullopt;
    out.append(n.get<double>());
  }
  return out;
}
// The pointer leads into `o`, so it may be used only while that object lives unchanged.
const Json* key(const Json& o, const char* k) {
  const auto it = o.find(k);
  return it == o.end() ? nullptr : &*it;
}
// A missing and a malformed "rgb" both give an empty list. The number of entries is not checked
// here.
QList<int> colour(const Json& o) {
  const Json* v = key(o, "rgb");
  return v ? ints(*v).value_or(QList<int>()) : QList<int>();
}
// All or nothing: `each` returns an optional, and a single empty one discards what was gathered,
// so font sizes [8, "x", 10] yield no sizes rather than 8 and 10.
template <class T, class F>
QList<T> listOf(const Json& o, const char* k, F&& each) {
  const Json* v = key(o, k);
  if (!v || !v->is_array()) return {};
  QList<T> out;
  for (const Json& e : *v) {
    auto one = each(e);
    if (!one) return {};
    out.append(*one);
  }
  return out;
}

} // namespace

// The result keeps the order of selectionShapes(); the set only answers whether an id is in the
// scene now shown.
QStringList AppModel::formatTargets() const {
  if (!scene_) return {};
  QSet<QString> present;
  for (const auto& s : scene_->shapes) present.insert(s.id);
  QStringList out;
  for (const QString& id : selectionShapes())
    if (present.contains(id)) out.append(id);
  return out;
}

// Each list is read by itself, so a malformed palette leaves the line styles and font sizes
// intact. A failed question returns all lists as FormatChoices starts them.
QCoro::Task<AppModel::FormatChoices> AppModel::formatColors() {
  FormatChoices out;
  const auto engine = engine_;
  if (!engine) co_return out;
  std::optional<Json> o;
  try {
    const QString group = QStringLiteral("imports"), op = QStringLiteral("formatColors");
    const auto bytes = co_await engine->group(group, op);
    o = objectOf(bytes);
  } catch (...) {
  }
  if (!o) co_return out;
  if (const Json* named = key(*o, "named"); named && named->is_array()) {
    // An entry that is no array drops every named colour, but an array of the wrong form is
    // skipped alone: [["A",[1,2,3]],["B"]] keeps A, and [["A",[1,2,3]],5] keeps none.
    bool whole = true;
    for (const Json& e : *named) whole = whole && e.is_array();
    if (whole)
      for (const Json& e : *named)
        if (e.size() == 2 && e[0].is_string())
          if (const auto rgb = ints(e[1])) out.named.append({QString::fromStdString(e[0].get<std::string>()), *rgb});
  }
  out.palette = listOf<QList<int>>(*o, "palette", ints);
  out.styles = listOf<QList<double>>(*o, "lineStyles", doubles);
  out.weights = listOf<double>(*o, "lineWeights", [](const Json& n) { return n.is_number() ? std::optional<double>(n.get<double>()) : std::nullopt; });
  out.sizes = listOf<int>(*o, "fontSizes", [](const Json& n) { return n.is_number() ? std::optional<int>(whole(n)) : std::nullopt; });
  co_return out;
}

namespace {

// Parameters are taken by value so that the coroutine frame owns them across the await, the engine
// included. A thrown error ends as nullopt, the same as an answer that is no object.
QCoro::Task<std::optional<Json>> shapeQuestion(std::shared_ptr<CoreEngine> engine, std::optional<QString> diagram,
                                               QString op, QString shape) {
  if (!engine || !diagram) co_return std::nullopt;
  try {
    const QString group = QStringLiteral("imports");
    CoreArgs args{*diagram, shape};
    const auto bytes = co_await engine->group(group, op, std::move(args));
    co_return objectOf(bytes);
  } catch (...) {
  }
  co_return std::nullopt;
}

} // namespace

// The fixed colour stands in only when no object came back. An object without a usable "rgb" gives
// an empty colour instead, and a missing "see" gives 0.
QCoro::Task<AppModel::FillNow> AppModel::fillOf(QString shape) {
  const auto o = co_await shapeQuestion(engine_, diagramId_, QStringLiteral("fillOf"), shape);
  if (!o) co_return FillNow{{122, 207, 245}, 0};
  const Json* see = key(*o, "see");
  co_return FillNow{colour(*o), see && see->is_number() ? whole(*see) : 0};
}

// Two sets of defaults apply: the values written here when there is no answer, and LineNow's own
// initial values for a field that is missing or of the wrong type in an answer that did come.
QCoro::Task<AppModel::LineNow> AppModel::lineOf(QString shape) {
  const auto o = co_await shapeQuestion(engine_, diagramId_, QStringLiteral("lineOf"), shape);
  if (!o) co_return LineNow{{0, 0, 0}, 1.0, 1, false};
  LineNow out;
  out.rgb = colour(*o);
  if (const Json* w = key(*o, "weight"); w && w->is_number()) out.weight = w->get<double>();
  if (const Json* s = key(*o, "style"); s && s->is_number()) out.style = whole(*s);
  if (const Json* l = key(*o, "line"); l && l->is_boolean()) out.line = l->get<bool>();
  co_return out;
}

// Read like lineOf, field by field; a fractional size is cut, so 10.5 becomes 10.
QCoro::Task<AppModel::FontNow> AppModel::fontOf(QString shape) {
  const auto o = co_await shapeQuestion(engine_, diagramId_, QStringLiteral("fontOf"), shape);
  if (!o) co_return FontNow{11, false, false, {0, 0, 0}};
  FontNow out;
  if (const Json* s = key(*o, "size"); s && s->is_number()) out.size = whole(*s);
  if (const Json* b = key(*o, "bold"); b && b->is_boolean()) out.bold = b->get<bool>();
  if (const Json* i = key(*o, "italic"); i && i->is_boolean()) out.italic = i->get<bool>();
  out.rgb = colour(*o);
  co_return out;
}
