// Where shapes sit on a diagram: moving, sizing, routes of lines, captions, alignment, painting order.
#include "Ops.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace kestrova {
namespace {

struct Frame {
  double x, y, w, h;
};
// Returns the four numbers by value, so a frame read before tx.update keeps the old position for
// later arithmetic; align and sameSize rely on this for their reference box.
Frame frameOf(const Json& s) { return {number(s, "x"), number(s, "y"), number(s, "w"), number(s, "h")}; }

// The boxes among `ids` (lines are skipped: they follow their ends), each checked to be on the diagram.
std::vector<std::string> boxes(const Tx& tx, const std::string& diagram, const Json& ids) {
  // A vector with a linear search rather than a set, because the order of the request must
  // survive: align and sameSize take the first entry as their reference. A repeated id is kept
  // once, so move shifts its box once.
  std::vector<std::string> out;
  for (const Json& id : ids) {
    if (!id.is_string()) refuse(L("도형 id 는 글이어야 합니다"));
    const Json& shape = shapeOn(tx, diagram, id.get<std::string>());
    if (!isLine(shape) && std::find(out.begin(), out.end(), id.get<std::string>()) == out.end())
      out.push_back(id.get<std::string>());
  }
  return out;
}

void move(Tx& tx) {
  const std::string diagram = tx.text(0);
  const std::vector<std::string> ids = boxes(tx, diagram, tx.list(1));
  const Json& delta = tx.list(2);
  // The delta is checked before the early return below, so a malformed request is refused even
  // when no box was chosen.
  if (delta.size() != 2 || !delta[0].is_number() || !delta[1].is_number()) refuse(L("이동 거리는 [dx, dy] 여야 합니다"));
  const double dx = delta[0].get<double>(), dy = delta[1].get<double>();
  if ((dx == 0 && dy == 0) || ids.empty()) return;
  // The same ids as a set, for the lookup of line ends further down.
  const std::set<std::string> moved(ids.begin(), ids.end());
  for (const std::string& id : ids) {
    const Frame f = frameOf(tx.need(TableId::Shapes, id));
    tx.update(TableId::Shapes, id, {{"x", f.x + dx}, {"y", f.y + dy}});
  }
  // A line whose two ends both moved keeps its shape: its bends move along.
  std::set<std::string> lines;
  // A line between two moved boxes turns up twice, once through "from" and once through "to".
  // Collecting ids in a set shifts its bends once; with a delta of [10, 0] a second pass would
  // move them by 20.
  for (const std::string& id : ids)
    for (const char* end : {"from", "to"})
      for (const std::string& lineId : tx.with(TableId::Shapes, end, id)) lines.insert(lineId);
  for (const std::string& lineId : lines) {
    const Json& line = tx.need(TableId::Shapes, lineId);
    // With just one end moved, the bends and the caption stay where they are, since they are
    // stored in diagram coordinates and the other end has not moved.
    if (!isLine(line) || !moved.count(text(line, "from")) || !moved.count(text(line, "to"))) continue;
    Json set = Json::object();
    // A line without bends has nothing to shift here, but its caption may still need to move, so
    // the two are tested separately. With a delta of [10, -5] a bend at [100, 50] goes to [110,
    // 45].
    if (line.contains("points") && !line["points"].empty()) {
      Json points = Json::array();
      for (const Json& p : line["points"]) points.push_back({p[0].get<double>() + dx, p[1].get<double>() + dy});
      set["points"] = points;
    }
    if (line.contains("caption")) set["caption"] = {line["caption"][0].get<double>() + dx, line["caption"][1].get<double>() + dy};
    if (!set.empty()) tx.update(TableId::Shapes, lineId, set);
  }
  tx.setLabel(L("이동"));
}

void resize(Tx& tx) {
  const std::string diagram = tx.text(0), id = tx.text(1);
  const Json& shape = shapeOn(tx, diagram, id);
  if (isLine(shape)) refuse(L("선은 크기를 바꿀 수 없습니다"));
  const Json& f = tx.object(2);
  // The frame replaces the old one as a whole, so all four numbers must be present, even for a
  // change of one side.
  for (const char* key : {"x", "y", "w", "h"})
    if (!f.contains(key) || !f[key].is_number()) refuse(L("틀은 x, y, w, h 네 수여야 합니다"));
  if (f["w"].get<double>() <= 0 || f["h"].get<double>() <= 0) refuse(L("너비와 높이는 0보다 커야 합니다"));
  const Frame old = frameOf(shape);
  const Frame next{f["x"].get<double>(), f["y"].get<double>(), f["w"].get<double>(), f["h"].get<double>()};
  // An unchanged frame returns before the update and the label, so the request leaves no change
  // behind.
  if (old.x == next.x && old.y == next.y && old.w == next.w && old.h == next.h) return;
  tx.update(TableId::Shapes, id, {{"x", next.x}, {"y", next.y}, {"w", next.w}, {"h", next.h}});
  tx.setLabel(L("크기 바꾸기"));
}

// Shared entry check of the edits that act on one line: the shape must be on the diagram and must
// be a line. The returned reference points at the stored record.
const Json& lineOn(const Tx& tx, const std::string& diagram, const std::string& id) {
  const Json& shape = shapeOn(tx, diagram, id);
  if (!isLine(shape)) refuse(L("'{0}' 은(는) 선이 아닙니다", {id}));
  return shape;
}

// Common end of bends and connector. Argument 2 carries the complete new list of points, which
// replaces the stored one; nothing is merged. The caller supplies the label because the stored
// change is the same for each kind of edit.
void setRoute(Tx& tx, const std::string& label) {
  const std::string diagram = tx.text(0), id = tx.text(1);
  const Json& line = lineOn(tx, diagram, id);
  const Json points = pointsArg(tx, 2);
  // A line with no stored points compares as an empty list.
  if (line.value("points", Json::array()) == points) return;
  tx.update(TableId::Shapes, id, {{"points", points}});
  tx.setLabel(label);
}

void bends(Tx& tx) {
  static const std::map<std::string, const char*> labels = {{"add", "꺾임점 추가"},
                                                            {"move", "꺾임점 이동"},
                                                            {"delete", "꺾임점 삭제"},
                                                            {"elbow", "직각으로 꺾기"},
                                                            {"straighten", "선 펴기"}};
  // The kind of edit selects the label and nothing else: the points in argument 2 are already the
  // result of adding, moving or straightening.
  const std::string kind = tx.text(3);
  const auto it = labels.find(kind);
  if (it == labels.end()) refuse(L("알 수 없는 꺾임점 편집입니다: {0}", {kind}));
  setRoute(tx, L(it->second));
}

void connector(Tx& tx) {
  // The mode is optional and an empty text is accepted like a missing one. It is checked but not
  // stored; the shape of the line comes from the points that setRoute reads.
  const std::string mode = tx.has(3) ? tx.text(3) : "";
  if (!mode.empty() && mode != "squareOne" && mode != "squareAll") refuse(L("알 수 없는 선 모양입니다: {0}", {mode}));
  setRoute(tx, L("선 모양 바꾸기"));
}

void caption(Tx& tx) {
  const std::string diagram = tx.text(0), id = tx.text(1);
  const Json& line = lineOn(tx, diagram, id);
  const Json& at = tx.list(2);
  if (at.size() != 2 || !at[0].is_number() || !at[1].is_number()) refuse(L("이름표 위치는 [x, y] 여야 합니다"));
  // A missing caption reads as null, which differs from any [x, y], so the first placement is
  // always stored.
  if (line.value("caption", Json()) == at) return;
  tx.update(TableId::Shapes, id, {{"caption", at}});
  tx.setLabel(L("이름표 이동"));
}

void moveMessage(Tx& tx) {
  const std::string diagram = tx.text(0), id = tx.text(1);
  const Json& line = lineOn(tx, diagram, id);
  const double y = tx.number(2);
  const Json points = line.value("points", Json::array());
  if (points.empty()) refuse(L("메시지에 점이 없습니다"));
  // The first point sets the distance and every point moves by it, which keeps the message's form.
  // A loop at [50, 120], [50, 144] sent to y 200 has dy 80 and becomes [50, 200], [50, 224]. The x
  // values stay, and y is used as given, without limiting it to the lifelines.
  const double dy = y - points[0][1].get<double>();
  if (dy == 0) return;
  Json moved = Json::array();
  for (const Json& p : points) moved.push_back({p[0], p[1].get<double>() + dy});
  tx.update(TableId::Shapes, id, {{"points", moved}});
  tx.setLabel(L("메시지 이동"));
}

// The first chosen box is the reference the others follow.
void align(Tx& tx) {
  const std::string diagram = tx.text(0);
  const std::vector<std::string> ids = boxes(tx, diagram, tx.list(1));
  const std::string how = tx.text(2);
  static const std::set<std::string> hows = {"left", "center", "right", "top", "middle", "bottom"};
  if (!hows.count(how)) refuse(L("알 수 없는 정렬입니다: {0}", {how}));
  // One box has nothing to align with. The check follows the one on the mode, so an unknown mode
  // is refused for any selection.
  if (ids.size() < 2) return;
  const Frame ref = frameOf(tx.need(TableId::Shapes, ids[0]));
  bool changed = false;
  for (size_t i = 1; i < ids.size(); ++i) {
    const Frame f = frameOf(tx.need(TableId::Shapes, ids[i]));
    double x = f.x, y = f.y;
    // Each mode changes one coordinate. With a reference at x 100, width 80, and a box of width
    // 40, "left" gives 100, "center" 100 + (80 - 40) / 2 = 120 and "right" 100 + 80 - 40 = 140.
    // The final else is "bottom", the one name left after the check above.
    if (how == "left") x = ref.x;
    else if (how == "center") x = ref.x + (ref.w - f.w) / 2;
    else if (how == "right") x = ref.x + ref.w - f.w;
    else if (how == "top") y = ref.y;
    else if (how == "middle") y = ref.y + (ref.h - f.h) / 2;
    else y = ref.y + ref.h - f.h;
    // Centring can give halves, so positions are rounded to whole units before the comparison.
    // Both coordinates are rounded, including the one this mode leaves alone.
    x = std::round(x);
    y = std::round(y);
    if (x == f.x && y == f.y) continue;
    tx.update(TableId::Shapes, ids[i], {{"x", x}, {"y", y}});
    changed = true;
  }
  if (changed) tx.setLabel(L("정렬"));
}

void sameSize(Tx& tx) {
  const std::string diagram = tx.text(0);
  const std::vector<std::string> ids = boxes(tx, diagram, tx.list(1));
  const std::string which = tx.text(2);
  if (which != "width" && which != "height" && which != "both") refuse(L("알 수 없는 크기 맞춤입니다: {0}", {which}));
  if (ids.size() < 2) return;
  const Frame ref = frameOf(tx.need(TableId::Shapes, ids[0]));
  bool changed = false;
  for (size_t i = 1; i < ids.size(); ++i) {
    const Frame f = frameOf(tx.need(TableId::Shapes, ids[i]));
    Json set = Json::object();
    // Not "height" means "width" or "both", and the next line mirrors it. Only sides that differ
    // are written: against a 100 by 60 reference, a 100 by 40 box with "both" gets just h. Its x
    // and y stay, so it grows right and down.
    if (which != "height" && f.w != ref.w) set["w"] = ref.w;
    if (which != "width" && f.h != ref.h) set["h"] = ref.h;
    if (set.empty()) continue;
    tx.update(TableId::Shapes, ids[i], set);
    changed = true;
  }
  if (changed) tx.setLabel(L("크기 맞추기"));
}

// Painting order: later shapes are drawn on top.
void order(Tx& tx) {
  const std::string diagram = tx.text(0);
  const std::vector<std::string> ids = boxes(tx, diagram, tx.list(1));
  const std::string how = tx.text(2);
  if (how != "front" && how != "forward" && how != "backward" && how != "back")
    refuse(L("알 수 없는 순서 바꾸기입니다: {0}", {how}));
  if (ids.empty()) return;
  // The present order of all shapes on the diagram, lines included. Lines cannot be chosen, but
  // they hold places, so one step forward may pass just a line.
  std::vector<std::string> now;
  for (const Json* s : tx.ordered(TableId::Shapes, tx.with(TableId::Shapes, "diagram", diagram)))
    now.push_back(text(*s, "id"));
  const std::set<std::string> chosen(ids.begin(), ids.end());
  std::vector<std::string> next;
  if (how == "front" || how == "back") {
    // Both groups are filled in painting order, not in the order of the request, so chosen boxes
    // keep their order among themselves. With A B C D and B, D chosen, "front" gives A C B D and
    // "back" gives B D A C.
    std::vector<std::string> picked, rest;
    for (const auto& id : now) (chosen.count(id) ? picked : rest).push_back(id);
    next = how == "front" ? rest : picked;
    const auto& tail = how == "front" ? picked : rest;
    next.insert(next.end(), tail.begin(), tail.end());
  } else {
    next = now;
    if (how == "forward") {
      // Runs from the top down so that each chosen box rises one place at most and neighbours rise
      // together: A B C with A, B chosen becomes A C B, then C A B. Running upwards would carry a
      // single box all the way to the top.
      for (size_t i = next.size(); i-- > 1;)
        if (chosen.count(next[i - 1]) && !chosen.count(next[i])) std::swap(next[i - 1], next[i]);
    } else {
      // The mirror case runs from the bottom up: A B C with B, C chosen becomes B A C, then B C A.
      // A chosen box never passes another chosen one.
      for (size_t i = 0; i + 1 < next.size(); ++i)
        if (chosen.count(next[i + 1]) && !chosen.count(next[i])) std::swap(next[i], next[i + 1]);
    }
  }
  bool changed = false;
  for (size_t i = 0; i < next.size(); ++i) {
    const Json& s = tx.need(TableId::Shapes, next[i]);
    // Orders are rewritten as 0, 1, 2 and so on, and only shapes whose number differs are updated.
    // A shape without "ord" reads as -1, which matches no index, so it receives one here.
    if (number(s, "ord", -1) == static_cast<double>(i) && next[i] == now[i]) continue;
    if (number(s, "ord", -1) != static_cast<double>(i)) {
      tx.update(TableId::Shapes, next[i], {{"ord", static_cast<double>(i)}});
      changed = true;
    }
  }
  if (changed) tx.setLabel(L("순서 바꾸기"));
}

} // namespace

// These handlers work from their arguments and do not read tx.op(), unlike the member operations,
// whose names carry the kind.
void addGeometryOps(OpTable& ops) {
  ops["move"] = {move};
  ops["resize"] = {resize};
  ops["bends"] = {bends};
  ops["connector"] = {connector};
  ops["caption"] = {caption};
  ops["moveMessage"] = {moveMessage};
  ops["align"] = {align};
  ops["sameSize"] = {sameSize};
  ops["order"] = {order};
}

} // namespace kestrova
