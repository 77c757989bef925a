/*
 * Turns a laid-out diagram into a scene document, either whole, as a change against the scene a
 * host already holds, or as the preview of an edit. DiagramLayout supplies the placed shapes,
 * SceneBuild paints them into one writer and notes which items belong to which shape. Those notes
 * let a later scene be compared shape by shape through hashes. shapes() has to run before marks(),
 * remembered() or document(), since these read the owners, runs and bounds it fills. A preview
 * runs the edit, lays its rows over the model and draws just the shapes affected.
 */
#include "Scene.h"

#include "Comparison.h"
#include "CoreError.h"
#include "SceneDraw.h"
#include "SceneLayout.h"
#include "SceneLines.h"
#include "Words.h"

#include <algorithm>
#include <set>
#include <unordered_map>

namespace kestrova::scene {
namespace {

// Room around the drawing for line ends, captions and selection outlines.
constexpr double kMargin = 40;

// past must be set before the marks are drawn, as marks() dereferences it for removed shapes.
struct Marks {
  const Model* past = nullptr;
  DiagramDifferences differences;
};

// Holds references to the layout and the palette, so both must outlive it. A shape's position in
// the writer's list is also its index in ids_ and runs_, which grow together.
class SceneBuild {
public:
  SceneBuild(DiagramLayout& layout, const Palette& palette) : layout_(layout), palette_(palette), draw_(out_, palette) {}

  // Draws the shapes (in painting order): areas at the back, then lines, then boxes, and the
  // captions of the lines over everything so that they stay legible.
  void shapes(const std::vector<const Json*>& shapes) {
    std::vector<const Laid*> areas, lines, boxes;
    for (const Json* s : shapes) {
      const Laid* l = layout_.get(field(*s, "id"));
      // Shapes the layout did not place are skipped and get no entry.
      if (!l) continue;
      if (l->line) lines.push_back(l);
      else if (l->area) {
        // Hiding areas hides the decorative ones (packages, boundaries, subject areas); the frames
        // of a notation (fragments, pools, screens) are part of what the diagram says.
        if (l->look != Look::Area || !palette_.areasHidden()) areas.push_back(l);
      } else {
        boxes.push_back(l);
      }
    }
    // The entry is added first because its position is the owner handed to the drawing calls. The
    // marks on either side then enclose exactly the items of this shape.
    const auto drawn = [&](const Laid& l, bool line) {
      const int at = add(l);
      Runs& runs = runs_.emplace_back();
      runs.from = out_.mark();
      if (line) draw_.line(l, at);
      else draw_.box(l, at);
      runs.to = out_.mark();
    };
    for (const Laid* l : areas) drawn(*l, false);
    for (const Laid* l : lines) drawn(*l, true);
    for (const Laid* l : boxes) drawn(*l, false);
    captionsFrom_ = out_.mark();
    for (const Laid* l : lines) {
      // Captions come in a second pass, so the run is found again through owners_. Boxes and areas
      // never get here and keep two equal caption marks, an empty run.
      Runs& runs = runs_[size_t(owners_[l->id])];
      runs.captionFrom = out_.mark();
      draw_.caption(*l, owners_[l->id]);
      runs.captionTo = out_.mark();
    }
  }

  // The document for `memory`'s host (see diagramScene), and memory brought up to this scene.
  std::string remembered(SceneMemory& memory, const std::string& base, double margin) const {
    std::vector<std::uint64_t> prints(runs_.size());
    // The clips count towards the generation but towards no single shape, so a change in the clips
    // alone gives a new generation with an empty list of changed shapes.
    std::uint64_t all = hashText(0x5CE11E5ull, out_.clipsText());
    for (size_t at = 0; at < runs_.size(); ++at) {
      const Runs& r = runs_[at];
      // A shape's print covers its list entry, its own items and its caption, so a new label
      // counts as a change even if the items stay equal.
      std::uint64_t h = hashText(0x5EA7ull, out_.shapeText(int(at)));
      h = combine(h, out_.hashBetween(r.from, r.to));
      h = combine(h, out_.hashBetween(r.captionFrom, r.captionTo));
      prints[at] = h;
      all = combine(all, h);
    }
    const std::string generation = hex(all);
    // A change is only written against the very scene memory describes; an empty or outdated base
    // gets the full document.
    const bool change = !base.empty() && base == memory.generation;
    std::string extra = ",\"generation\":\"" + generation + "\"";
    std::string doc;
    if (change) {
      std::vector<size_t> changed;
      for (size_t at = 0; at < runs_.size(); ++at) {
        // A shape not known before counts as changed. A removed one has no position to list and
        // shows by its absence from the shape entries.
        const auto known = memory.shapes.find(ids_[at]);
        if (known == memory.shapes.end() || known->second != prints[at]) changed.push_back(at);
      }
      std::string items;
      size_t first = 0;
      const auto join = [&](const WriterMark& from, const WriterMark& to) {
        const std::string_view text = out_.itemsBetween(from, to);
        // An empty run adds nothing, which also keeps a stray comma out of the JSON.
        if (text.empty()) return;
        if (!items.empty()) items += ',';
        items += text;
      };
      for (const size_t at : changed) {
        join(runs_[at].from, runs_[at].to);
        // Counts the items sent ahead of the captions: changed shapes with 3 and 5 items give a
        // captionsFrom of 8, an index into the shortened list rather than the full one.
        first += runs_[at].to.items - runs_[at].from.items;
      }
      // A separate loop, so that all captions follow all shape items, as in a full scene.
      for (const size_t at : changed) join(runs_[at].captionFrom, runs_[at].captionTo);
      extra += ",\"base\":\"" + base + "\",\"captionsFrom\":" + std::to_string(first) + ",\"changed\":[";
      for (size_t i = 0; i < changed.size(); ++i) {
        if (i) extra += ',';
        extra += std::to_string(changed[i]);
      }
      extra += ']';
      doc = out_.documentWith(items, name(), type(), palette_.paper(), box(margin), extra);
    } else {
      extra += ",\"captionsFrom\":" + std::to_string(captionsFrom_.items);
      doc = document(nullptr, margin, extra);
    }
    memory.generation = generation;
    // Replaced only after the comparison above has read the old prints. Clearing also drops the
    // shapes that are gone.
    memory.shapes.clear();
    for (size_t at = 0; at < runs_.size(); ++at) memory.shapes[ids_[at]] = prints[at];
    return doc;
  }

  void marks(const Marks& m) {
    for (const auto& [ids, color] : {std::pair{&m.differences.added, palette_.added()},
                                     std::pair{&m.differences.changed, palette_.changed()}}) {
      for (const std::string& id : *ids) {
        // A differing shape may have been left undrawn, such as a hidden area; it then gets no
        // mark.
        const auto owner = owners_.find(id);
        if (owner == owners_.end()) continue;
        // Cannot be null: owners_ holds only ids for which the layout returned a shape.
        const Laid& l = *layout_.get(id);
        if (l.line) out_.poly(l.route).stroke(withAlpha(color, 0xB0)).width(3.5).owner(owner->second);
        else out_.rect(l.frame.grown(4)).stroke(color).width(2.5).rx(6).owner(owner->second);
      }
    }
    // What was removed is drawn where it was, dashed, and cannot be selected.
    const Rgba gone = palette_.removed();
    for (const Json& shape : m.differences.removed) {
      const Json* element = m.past->elements.find(text(shape, "element"));
      if (isLineShape(shape)) {
        const Json* a = m.past->shapes.find(text(shape, "from"));
        const Json* b = m.past->shapes.find(text(shape, "to"));
        // Both ends are looked up in the past revision, because the boxes may have been removed
        // along with the line.
        if (!a || !b) continue;
        const auto frame = [](const Json& s) { return Box{number(s, "x"), number(s, "y"), number(s, "w"), number(s, "h")}; };
        const std::vector<Pt> route = routeBetween(frame(*a), frame(*b), {}, a == b);
        out_.poly(route).stroke(gone).width(1.5).dash(4, 3);
        // Removed shapes widen the bounds too, or they could fall outside the picture.
        for (const Pt& p : route) bounds_.add(p);
        continue;
      }
      // At least 20 by 20, so a box stored 12 wide is drawn 20 wide and stays visible.
      const Box f{number(shape, "x"), number(shape, "y"), std::max(number(shape, "w"), 20.0), std::max(number(shape, "h"), 20.0)};
      out_.rect(f).fill(withAlpha(gone, 0x14)).stroke(gone).width(1.5).dash(4, 3).rx(4);
      const std::string name = element ? text(*element, "name") : "";
      if (!name.empty())
        out_.text({f.x + 8, f.y + 14}, layout_.metrics().fit(name, 12, f.w - 16), 12).baseline("central").fill(gone);
      bounds_.add(f);
    }
  }

  std::string document(const std::vector<std::string>* hide, double margin, const std::string& extra = {}) const {
    return out_.document(name(), type(), palette_.paper(), box(margin), hide, extra);
  }

private:
  // The items of one shape: its own run and, for a line, its caption's.
  struct Runs {
    WriterMark from, to, captionFrom, captionTo;
  };

  std::string name() const { return text(layout_.diagram(), "name"); }
  std::string type() const { return text(layout_.diagram(), "type", "Diagram"); }
  // An empty scene gets a fixed 800 by 600 box with no margin added, so the document has a usable
  // size.
  Box box(double margin) const { return bounds_.empty() ? Box{0, 0, 800, 600} : bounds_.box().grown(margin); }
  static std::uint64_t combine(std::uint64_t h, std::uint64_t v) {
    return hashText(h, std::string_view(reinterpret_cast<const char*>(&v), sizeof v));
  }
  // Fixed width of 16 digits with leading zeros: 255 becomes fourteen zeros followed by ff.
  static std::string hex(std::uint64_t v) {
    static const char digits[] = "0123456789abcdef";
    std::string out(16, '0');
    for (int i = 15; i >= 0; --i, v >>= 4) out[size_t(i)] = digits[v & 15];
    return out;
  }

  int add(const Laid& l) {
    ShapeEntry e;
    e.id = l.id;
    e.type = l.type;
    e.label = l.label;
    e.frame = l.frame;
    if (l.labelBelow) {
      // The name under a small figure is chosen with it.
      const double x0 = std::min(l.frame.x, l.labelBox.x), x1 = std::max(l.frame.right(), l.labelBox.right());
      // A frame from x 10 to 40 with its top at 20, and a label from x 0 to 50 with its bottom at
      // 60, give an entry at 0, 20 that is 50 wide and 40 high.
      e.frame = {x0, l.frame.y, x1 - x0, l.labelBox.bottom() - l.frame.y};
    }
    e.connector = l.line;
    if (l.line) {
      e.hasEnds = true;
      // Needs a route with at least one point; front() and back() are undefined on an empty one.
      e.from = l.route.front();
      e.to = l.route.back();
    }
    bounds_.add(e.frame);
    const int at = out_.shape(e);
    owners_[l.id] = at;
    ids_.push_back(l.id);
    return at;
  }

  DiagramLayout& layout_;
  const Palette& palette_;
  // Must stay declared above draw_, which is constructed from it; members are initialised in the
  // order of declaration.
  SceneWriter out_;
  SceneDrawer draw_;
  Bounds bounds_;
  std::unordered_map<std::string, int> owners_;
  std::vector<std::string> ids_; // by shape position
  std::vector<Runs> runs_;       // by shape position
  WriterMark captionsFrom_;
};

// The diagram of a shape, from the edit's view of the model or, for a removed one, from the model.
std::string diagramOf(const SceneModel& m, const std::string& shapeId) {
  // The edit's view comes first, so a shape the edit moves to another diagram answers with the new
  // one.
  if (const Json* s = m.find(TableId::Shapes, shapeId)) return text(*s, "diagram");
  if (const Json* s = m.base().shapes.find(shapeId)) return text(*s, "diagram");
  return {};
}

// The shapes an edit changes on the diagram, with the lines that end on a changed box.
std::set<std::string> changedShapes(const SceneModel& m, const std::string& diagramId) {
  std::set<std::string> out;
  const auto onDiagram = [&](const Json* s) { return s && text(*s, "diagram") == diagramId; };
  for (const auto& [table, id] : m.touched()) {
    if (table == TableId::Shapes) {
      if (diagramOf(m, id) == diagramId) out.insert(id);
    } else if (table == TableId::Elements) {
      // A changed element shows in its own shapes, a changed part (a column) in its owner's.
      std::vector<std::string> shown = {id};
      // Both views are asked, so a part moved from one owner to another marks the shapes of the
      // old owner and of the new.
      for (const Json* e : {m.find(TableId::Elements, id), m.base().elements.find(id)})
        if (e && !text(*e, "parent").empty()) shown.push_back(text(*e, "parent"));
      for (const std::string& element : shown)
        for (const Json* s : m.with(TableId::Shapes, "element", element))
          if (onDiagram(s)) out.insert(text(*s, "id"));
    }
  }
  // A copy, because the loop below adds to out. Walking out itself could also visit lines just
  // added and follow them further than one step.
  const std::set<std::string> boxes = out;
  for (const std::string& id : boxes) {
    for (const char* end : {"from", "to"}) {
      for (const Json* s : m.with(TableId::Shapes, end, id))
        if (onDiagram(s)) out.insert(text(*s, "id"));
      // The unedited model is asked as well, to catch lines that ended on the box before the edit
      // and no longer do.
      for (const std::string& lineId : m.base().shapes.with(end, id))
        if (diagramOf(m, lineId) == diagramId) out.insert(lineId);
    }
  }
  return out;
}

} // namespace

std::string diagramScene(const Model& model, const Model* past, const std::string& diagramId, bool dark,
                         const Json& view, const Measure& measure, SceneMemory* memory, const std::string& base) {
  const SceneModel m(model);
  TextMetrics metrics(measure);
  const ViewOptions options = viewOptions(view);
  DiagramLayout layout(m, diagramId, metrics, options);
  const Palette palette(dark, options);
  SceneBuild build(layout, palette);
  build.shapes(layout.shapes());
  // Marks come after the shapes, so they lie on top and can find their owners.
  if (past) {
    Marks marks;
    marks.past = past;
    marks.differences = diagramDifferences(*past, model, diagramId);
    build.marks(marks);
  }
  // While a past revision is shown, memory is left untouched and the document is always a full
  // one, without a generation.
  if (memory && !past) {
    std::string document = build.remembered(*memory, base, kMargin);
    memory->lines = linesOf(layout);
    return document;
  }
  return build.document(nullptr, kMargin);
}

std::string previewScene(const Model& model, const std::string& diagramId, const std::string& op, const Json& args,
                         bool dark, const Json& view, const Measure& measure) {
  if (!args.is_array()) throw CoreError(L("'{0}' 의 인자가 목록이 아닙니다", {op}));
  const auto def = operations().find(op);
  if (def == operations().end()) throw CoreError(L("알 수 없는 작업입니다: {0}", {op}));
  // Operations expect the diagram id as their first argument, so two arguments from the caller
  // become three here.
  Json full = Json::array({diagramId});
  for (const Json& a : args) full.push_back(a);
  // The canvas previews bend edits without saying which kind they are; any kind runs the same.
  if (op == "bends" && full.size() == 3) full.push_back("move");
  Json body = {{"op", op}, {"args", full}, {"client", "preview"}, {"seq", 0}, {"ids", "preview"}};
  // Only some operations have a prepare step; it sees the full argument list, diagram id included.
  if (def->second.prepare) body["prepared"] = def->second.prepare(model, full, measure);
  const Json change = execute(model, body);

  SceneModel m(model);
  // Has to precede the layout and changedShapes, which both read the edited view.
  m.overlay(change.value("rows", Json::array()));
  TextMetrics metrics(measure);
  const ViewOptions options = viewOptions(view);
  DiagramLayout layout(m, diagramId, metrics, options);
  const std::set<std::string> changed = changedShapes(m, diagramId);

  std::vector<const Json*> shown;
  // Walks the layout's list rather than the set, which is sorted by id, to keep the painting
  // order.
  for (const Json* s : layout.shapes())
    if (changed.count(field(*s, "id"))) shown.push_back(s);
  // Only shapes already on this diagram need hiding. A moved box is both shown and hidden, an
  // inserted one only shown, a deleted one only hidden.
  std::vector<std::string> hide;
  for (const std::string& id : changed) {
    const Json* before = model.shapes.find(id);
    if (before && text(*before, "diagram") == diagramId) hide.push_back(id);
  }
  const Palette palette(dark, options);
  SceneBuild build(layout, palette);
  build.shapes(shown);
  return build.document(&hide, 20);
}

} // namespace kestrova::scene
