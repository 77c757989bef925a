// The format edits: "fill", "line" and "font" on shapes of one diagram. A null value leaves that
// field as it is; a reset (and a null fill) gives the field back to the kind.
#include "Format.h"
#include "Ops.h"

#include <cmath>
#include <set>

namespace kestrova {
namespace {

using format::lineStyles;

// The shapes named by argument 1, each on the diagram of argument 0.
std::vector<std::string> targets(const Tx& tx) {
  const std::string diagram = tx.text(0);
  const Json& list = tx.list(1);
  if (list.empty()) refuse(L("'{0}' 의 {1}번째 값이 빈 목록입니다", {tx.op(), "2"}));
  std::vector<std::string> ids;
  std::set<std::string> seen;
  for (const Json& id : list) {
    if (!id.is_string()) refuse(L("'{0}' 의 {1}번째 값은 글 목록이어야 합니다", {tx.op(), "2"}));
    shapeOn(tx, diagram, id.get<std::string>());
    if (seen.insert(id.get<std::string>()).second) ids.push_back(id.get<std::string>());
  }
  return ids;
}

// An [r, g, b] argument of whole numbers 0 to 255, as "#RRGGBB"; none for null.
std::optional<std::string> colorArg(const Tx& tx, size_t i) {
  if (!tx.has(i)) return std::nullopt;
  const Json& v = tx.list(i);
  if (v.size() != 3) refuse(L("색은 [빨강, 초록, 파랑] 세 값이어야 합니다"));
  scene::Rgba c;
  std::uint8_t* parts[] = {&c.r, &c.g, &c.b};
  for (size_t k = 0; k < 3; ++k) {
    if (!v[k].is_number()) refuse(L("색은 [빨강, 초록, 파랑] 세 값이어야 합니다"));
    const double n = v[k].get<double>();
    if (!(n >= 0 && n <= 255)) refuse(L("색의 값은 0 에서 255 사이여야 합니다"));
    *parts[k] = static_cast<std::uint8_t>(std::lround(n));
  }
  return scene::colorText(c);
}

// A number argument within [low, high]; none for null.
std::optional<double> numberArg(const Tx& tx, size_t i, double low, double high) {
  if (!tx.has(i)) return std::nullopt;
  const double n = tx.number(i);
  if (!(n >= low && n <= high)) refuse(L("'{0}' 의 {1}번째 값이 범위를 벗어났습니다", {tx.op(), std::to_string(i + 1)}));
  return n;
}

std::optional<bool> flagArg(const Tx& tx, size_t i) {
  if (!tx.has(i)) return std::nullopt;
  return tx.flag(i);
}

// Fields given a value are set, the others in `unset` removed, on every target.
void store(Tx& tx, const std::vector<std::string>& ids, const Json& set, const Json& unset) {
  for (const std::string& id : ids) {
    const Json& shape = tx.need(TableId::Shapes, id);
    Json gone = Json::array();
    for (const Json& key : unset)
      if (shape.contains(key.get<std::string>())) gone.push_back(key);
    Json changed = Json::object();
    for (const auto& [key, value] : set.items())
      if (!shape.contains(key) || shape[key] != value) changed[key] = value;
    if (!changed.empty() || !gone.empty()) tx.update(TableId::Shapes, id, changed, gone);
  }
}

// [diagram, shapeIds, rgb?, see?]: lines take no fill. Both null give the kind's fill back.
void fill(Tx& tx) {
  const std::vector<std::string> ids = targets(tx);
  for (const std::string& id : ids)
    if (isLine(tx.need(TableId::Shapes, id))) refuse(L("선에는 채우기를 할 수 없습니다"));
  const auto color = colorArg(tx, 2);
  const auto see = numberArg(tx, 3, 0, 100);
  Json set = Json::object(), unset = Json::array();
  if (!color && !see) unset = {"fill", "see"};
  if (color) set["fill"] = *color;
  if (see && std::lround(*see) != 0) set["see"] = std::lround(*see);
  else if (see) unset.push_back("see");
  store(tx, ids, set, unset);
  tx.setLabel("채우기");
}

// [diagram, shapeIds, rgb?, weight?, style?, reset]
void line(Tx& tx) {
  const std::vector<std::string> ids = targets(tx);
  const auto color = colorArg(tx, 2);
  const auto weight = numberArg(tx, 3, 0, 20);
  const auto style = numberArg(tx, 4, 0, static_cast<double>(lineStyles().size() - 1));
  const bool reset = tx.has(5) && tx.flag(5);
  Json set = Json::object(), unset = Json::array();
  if (reset) unset = {"lineColor", "lineWeight", "lineStyle"};
  if (color) set["lineColor"] = *color;
  if (weight) set["lineWeight"] = *weight;
  if (style) set["lineStyle"] = std::lround(*style);
  if (reset) set = Json::object();
  store(tx, ids, set, unset);
  tx.setLabel("선 모양");
}

// [diagram, shapeIds, size?, bold?, italic?, rgb?, reset]
void font(Tx& tx) {
  const std::vector<std::string> ids = targets(tx);
  const auto size = numberArg(tx, 2, 4, 96);
  const auto bold = flagArg(tx, 3);
  const auto italic = flagArg(tx, 4);
  const auto color = colorArg(tx, 5);
  const bool reset = tx.has(6) && tx.flag(6);
  Json set = Json::object(), unset = Json::array();
  if (reset) {
    unset = {"fontSize", "bold", "italic", "fontColor"};
  } else {
    if (size) set["fontSize"] = std::lround(*size);
    if (bold) set["bold"] = *bold;
    if (italic) set["italic"] = *italic;
    if (color) set["fontColor"] = *color;
  }
  store(tx, ids, set, unset);
  tx.setLabel("글꼴");
}

} // namespace

void addFormatOps(OpTable& ops) {
  ops["fill"] = {fill};
  ops["line"] = {line};
  ops["font"] = {font};
}

} // namespace kestrova
