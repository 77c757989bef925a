/*
 * Works out everything that has to go when model elements are deleted, without changing the model.
 * elementDeletion indexes the relationships, grows the set of elements until nothing more follows
 * from it, then derives the trimmed mappings, the dropped index columns and the shapes.
 * addAttachedLines completes the shape set, and deletionBlocker reads the finished result to find
 * a reason against the deletion. A Deletion belongs to the model it was computed from, since
 * deletionBlocker looks its ids up there again and expects to find them.
 */
#include "Deletion.h"

#include "Kinds.h"
#include "Words.h"

namespace kestrova {
namespace {

struct Pair {
  std::string parentColumn;
  std::string childColumn;
};

std::vector<Pair> pairsOf(const Json& element) {
  std::vector<Pair> out;
  const auto it = element.find("mapping");
  if (it == element.end() || !it->is_array()) return out;
  for (const Json& p : *it)
    if (p.is_object()) out.push_back({text(p, "parentColumn"), text(p, "childColumn")});
  return out;
}

// Who points at whom, worked out once per deletion.
struct References {
  std::map<std::string, std::vector<std::string>> linking;       // element -> relationships with it as an end
  std::map<std::string, std::vector<std::string>> asParent;      // column -> relationships mapping it as parent
  std::map<std::string, std::vector<std::string>> asChild;       // column -> relationships mapping it as child
};

References referencesOf(const Model& model) {
  References refs;
  for (const auto& [id, e] : model.elements.rows()) {
    if (isRelationship(e)) {
      refs.linking[text(e, "from")].push_back(id);
      // A relationship from an element to itself is listed once under that element.
      if (text(e, "to") != text(e, "from")) refs.linking[text(e, "to")].push_back(id);
    }
    // Pairs are read from every element, not just from those with two ends, so anything with a
    // mapping takes part.
    for (const Pair& p : pairsOf(e)) {
      if (!p.parentColumn.empty()) refs.asParent[p.parentColumn].push_back(id);
      if (!p.childColumn.empty()) refs.asChild[p.childColumn].push_back(id);
    }
  }
  return refs;
}

const std::vector<std::string>& at(const std::map<std::string, std::vector<std::string>>& map, const std::string& key) {
  // One shared empty vector lets the result be a reference even for a key that nothing references.
  static const std::vector<std::string> none;
  const auto it = map.find(key);
  return it == map.end() ? none : it->second;
}

} // namespace

bool isRelationship(const Json& element) {
  const auto from = element.find("from");
  const auto to = element.find("to");
  return from != element.end() && from->is_string() && !from->get<std::string>().empty() && to != element.end() &&
         to->is_string() && !to->get<std::string>().empty();
}

// An unknown id gives false, not true.
bool isEmptyContainer(const Model& model, const std::string& id) {
  const Json* e = model.elements.find(id);
  return e && isContainerKind(text(*e, "type")) && model.elements.with("parent", id).empty() &&
         model.diagrams.with("parent", id).empty();
}

std::string displayName(const Json& element) {
  const std::string name = text(element, "name");
  if (!name.empty()) return name;
  std::string line = text(element, "text");
  line = line.substr(0, line.find('\n'));
  if (line.empty()) return text(element, "id");
  // Cut at 30 code points, never inside one.
  size_t points = 0, at = 0;
  // Bytes of the form 10xxxxxx continue a code point and are not counted, so the loop stops on the
  // first byte of the 31st. A line of 31 Hangul syllables, three bytes each, stops at byte 90 and
  // gets the ellipsis; one of 30 runs to its end and comes back whole.
  for (; at < line.size(); ++at) {
    if ((static_cast<unsigned char>(line[at]) & 0xC0) == 0x80) continue;
    if (++points > 30) break;
  }
  return at < line.size() ? line.substr(0, at) + "…" : line;
}

Deletion elementDeletion(const Model& model, const std::vector<std::string>& targets) {
  Deletion d;
  const References refs = referencesOf(model);
  std::vector<std::string> work;

  auto add = [&](const std::string& root) {
    std::vector<std::string> stack{root};
    while (!stack.empty()) {
      const std::string id = stack.back();
      stack.pop_back();
      // The insert doubles as the visited check: a parent cycle ends here, and each element enters
      // work once.
      if (!model.elements.has(id) || !d.elements.insert(id).second) continue;
      work.push_back(id);
      for (const std::string& child : model.elements.with("parent", id)) stack.push_back(child);
    }
  };
  // A foreign-key column goes with the relationship that added it, unless a relationship that
  // stays still maps it (with a parent column that stays).
  auto release = [&](const std::string& column) {
    if (d.elements.count(column) || !model.elements.has(column)) return;
    for (const std::string& r : at(refs.asChild, column)) {
      // A pair whose parent column goes does not hold the child column, because that pair is cut
      // from the staying relationship's mapping further down.
      if (d.elements.count(r)) continue;
      for (const Pair& p : pairsOf(*model.elements.find(r)))
        if (p.childColumn == column && !d.elements.count(p.parentColumn)) return;
    }
    add(column);
  };

  for (const std::string& t : targets) add(t);
  // A column that release kept is asked about again once something that held it goes: a
  // relationship through its own pairs, a parent column through asParent. The result therefore
  // does not depend on the order in which work is emptied.
  while (!work.empty()) {
    const std::string id = work.back();
    work.pop_back();
    for (const std::string& r : at(refs.linking, id)) add(r);
    const Json& e = *model.elements.find(id);
    for (const Pair& p : pairsOf(e)) release(p.childColumn);
    for (const std::string& r : at(refs.asParent, id)) {
      if (d.elements.count(r)) continue;
      for (const Pair& p : pairsOf(*model.elements.find(r)))
        if (p.parentColumn == id) release(p.childColumn);
    }
  }

  // Relationships that stay keep only the column pairs whose both columns stay.
  for (const auto& [id, e] : model.elements.rows()) {
    if (d.elements.count(id)) continue;
    const auto mapping = e.find("mapping");
    if (mapping != e.end() && mapping->is_array()) {
      // Entries that are not objects are kept, so the sizes differ just when a column pair was
      // cut. A relationship that loses its last pair stays, with an empty mapping.
      Json kept = Json::array();
      for (const Json& p : *mapping)
        if (!p.is_object() || (!d.elements.count(text(p, "parentColumn")) && !d.elements.count(text(p, "childColumn"))))
          kept.push_back(p);
      if (kept.size() != mapping->size()) d.mappings[id] = std::move(kept);
    }
    const std::string index = text(e, "indexColumn");
    if (!index.empty() && d.elements.count(index)) d.droppedIndexColumns.insert(id);
  }

  for (const std::string& id : d.elements)
    for (const std::string& shape : model.shapes.with("element", id)) d.shapes.insert(shape);
  addAttachedLines(model, d.shapes);
  return d;
}

std::optional<std::string> deletionBlocker(const Model& model, const std::vector<std::string>& targets,
                                           const Deletion& deletion) {
  for (const std::string& id : targets) {
    const Json* e = model.elements.find(id);
    if (e && isContainerKind(text(*e, "type")))
      return L("「{0}」은(는) 모델이나 패키지라서 요소로 지울 수 없습니다", {displayName(*e)});
  }
  // Looks through the whole deletion and not just the targets, so a diagram under a descendant
  // blocks as well.
  for (const std::string& id : deletion.elements) {
    const auto& owned = model.diagrams.with("parent", id);
    if (owned.empty()) continue;
    const Json* diagram = model.diagrams.find(*owned.begin());
    return L("「{0}」 아래에 다이어그램 「{1}」이(가) 있어 지울 수 없습니다",
             {displayName(*model.elements.find(id)), text(*diagram, "name")});
  }
  return std::nullopt;
}

void addAttachedLines(const Model& model, std::set<std::string>& shapes) {
  std::set<std::string> diagrams;
  for (const std::string& id : shapes)
    if (const Json* s = model.shapes.find(id)) diagrams.insert(text(*s, "diagram"));
  for (const std::string& diagram : diagrams) {
    const auto& onDiagram = model.shapes.with("diagram", diagram);
    // A line may end on another line, so passes repeat until one adds nothing. If B ends on line
    // A, and A on a removed shape, a pass that meets B first takes only A, and the next pass takes
    // B.
    for (bool grew = true; grew;) {
      grew = false;
      for (const std::string& id : onDiagram) {
        if (shapes.count(id)) continue;
        const Json& s = *model.shapes.find(id);
        if (shapes.count(text(s, "from")) || shapes.count(text(s, "to"))) grew = shapes.insert(id).second || grew;
      }
    }
  }
}

} // namespace kestrova
