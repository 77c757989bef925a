/*
 * Writes one diagram of a model as Mermaid text. mermaidOf collects the diagram's shapes once,
 * then picks a writer by diagram type, with the flowchart for every type that has no writer of its
 * own. Each writer puts out its nodes first and remembers them, then writes the lines whose two
 * ends are both among them. A writer that finds no node to show returns an empty string instead of
 * a bare heading. The collected lists point at rows of the model, so it must stay unchanged
 * meanwhile.
 */
#include "MermaidWrite.h"

#include "ElementText.h"
#include "Kinds.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <vector>

namespace kestrova {
namespace {

using browse::textRef;

// Mermaid reads names up to a space or a sign: letters (any script), digits, "_" and "-" stay,
// the rest becomes "_"; a name that starts with a digit or "-" gets a leading "_".
std::string identifier(const std::string& name) {
  // "2nd item" becomes "_2nd_item", and an empty name becomes "_". Bytes from 0x80 up are parts of
  // UTF-8 letters and pass through. Different names can come out equal, which Names resolves where
  // uniqueness matters.
  std::string out;
  for (unsigned char c : name) {
    if (c >= 0x80 || std::isalnum(c) || c == '_' || c == '-') out += char(c);
    else out += '_';
  }
  if (out.empty() || std::isdigit(static_cast<unsigned char>(out[0])) || out[0] == '-') out = "_" + out;
  return out;
}

// A quoted label: Mermaid has no escape inside quotes, so a double quote becomes a single one and
// line breaks become spaces.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) out += c == '"' ? '\'' : (c == '\n' || c == '\r') ? ' ' : c;
  return out + "\"";
}

// An ER attribute's type: Mermaid reads it as one word of letters, digits and "-_()[]". A type
// that is no such word ("DECIMAL(12,2)", "TIMESTAMP WITH TIME ZONE") is written as its leading
// word, and whole as the attribute's comment, so that no type reads as another.
std::pair<std::string, std::string> typeWord(const std::string& type) {
  // "VARCHAR(20)" passes whole. The comma in "DECIMAL(12,2)" fails the test, so the result is
  // "DECIMAL" with the full type as comment.
  const auto wordChar = [](unsigned char c) {
    return c >= 0x80 || std::isalnum(c) || std::string("-_()[]").find(char(c)) != std::string::npos;
  };
  const bool whole = !type.empty() && std::all_of(type.begin(), type.end(), wordChar) &&
                     !std::isdigit(static_cast<unsigned char>(type[0])) && type[0] != '-';
  if (whole) return {type, {}};
  std::string word;
  // Stricter than wordChar: brackets and hyphens end the word as well, so no half-open
  // "DECIMAL(12" is left over.
  for (char c : type) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x80 || !(std::isalnum(u) || u == '_')) break;
    word += c;
  }
  if (word.empty() || std::isdigit(static_cast<unsigned char>(word[0]))) word = "_" + word;
  // An empty type, or one that starts with a sign no word may hold, leaves just "_" and reads as
  // unknown. For the empty type the second part is empty too, so the caller writes no comment.
  return {word == "_" ? std::string("unknown") : word, type};
}

// One name per element, unique within the code.
class Names {
public:
  // Returns the same name for an element at each call, so a line refers to the node written before
  // it. The first element to ask gets the plain name; the next ones called "Order" become
  // "Order_2", "Order_3", skipping any already taken.
  std::string of(const Model& model, const Json& e) {
    const std::string& id = textRef(e, "id");
    if (auto it = byId_.find(id); it != byId_.end()) return it->second;
    std::string base = identifier(browse::elementName(model, e)), name = base;
    for (int n = 2; taken_.count(name); ++n) name = base + "_" + std::to_string(n);
    taken_.insert(name);
    return byId_[id] = name;
  }

private:
  std::map<std::string, std::string> byId_;
  std::set<std::string> taken_;
};

struct Placed {
  std::vector<const Json*> boxes; // elements of the shapes that are not lines, each once
  std::vector<std::pair<const Json*, const Json*>> lines; // line shape, its element (may be null)
};

// Splits the diagram's shapes into boxes and lines, in ord order, which therefore decides the
// order of the text and who gets the plain name in Names.
Placed placedOn(const Model& model, const std::string& diagram) {
  std::vector<const Json*> shapes;
  for (const std::string& id : model.shapes.with("diagram", diagram))
    if (const Json* s = model.shapes.find(id)) shapes.push_back(s);
  browse::sortByOrd(shapes);
  Placed out;
  std::set<std::string> seen;
  for (const Json* s : shapes) {
    const Json* e = model.elements.find(textRef(*s, "element"));
    // Both ends present make a line. It is kept even without an element, since the class and
    // flowchart writers still draw it as a plain arrow.
    if (s->contains("from") && s->contains("to")) {
      out.lines.emplace_back(s, e);
    } else if (e && seen.insert(textRef(*e, "id")).second) {
      out.boxes.push_back(e);
    }
  }
  return out;
}

// The element drawn by the shape of that id.
const Json* elementOfShape(const Model& model, const std::string& shapeId) {
  // Null when the shape or its element is not in the model; callers then skip the line.
  const Json* s = model.shapes.find(shapeId);
  return s ? model.elements.find(textRef(*s, "element")) : nullptr;
}

std::string erDiagram(const Model& model, const Placed& placed) {
  Names names;
  std::string out = "erDiagram\n";
  std::set<std::string> tables;
  for (const Json* t : placed.boxes) {
    if (textRef(*t, "type") != kind::Table) continue;
    tables.insert(textRef(*t, "id"));
    // Ids of this table's columns that refer to another row: the child columns in the mappings of
    // relationships where the table is the "to" end. They come from the model, not from the drawn
    // lines, so a column is marked FK even if its relationship is not on this diagram.
    std::set<std::string> foreign;
    for (const Json* fk : browse::relationshipsOf(model, textRef(*t, "id")))
      if (textRef(*fk, "to") == textRef(*t, "id"))
        for (const Json& pair : fk->value("mapping", Json::array()))
          if (pair.is_object()) foreign.insert(pair.value("childColumn", std::string()));
    out += "    " + names.of(model, *t) + " {\n";
    for (const Json* c : browse::orderedRecords(model.elements, model.elements.with("parent", textRef(*t, "id")))) {
      if (textRef(*c, "type") != kind::Column) continue;
      std::string keys;
      if (flag(*c, "pk")) keys = "PK";
      // A column can be both, and then reads "PK, FK".
      if (foreign.count(textRef(*c, "id"))) keys += keys.empty() ? "FK" : ", FK";
      const auto [word, whole] = typeWord(browse::columnType(*c));
      // The order is fixed by Mermaid's syntax: type, name, keys, comment, as in DECIMAL amount FK
      // "DECIMAL(12,2)".
      out += "        " + word + " " + identifier(textRef(*c, "name"));
      if (!keys.empty()) out += " " + keys;
      if (!whole.empty()) out += " " + quoted(whole);
      out += "\n";
    }
    out += "    }\n";
  }
  for (const auto& [line, e] : placed.lines) {
    if (!e || textRef(*e, "type") != kind::ForeignKey) continue;
    // The ends come from the foreign key element, not from the line's shapes: "from" is the parent
    // table, "to" the child. Both must have been written above, because naming an absent table
    // here would make Mermaid draw an empty one.
    const Json* parent = model.elements.find(textRef(*e, "from"));
    const Json* child = model.elements.find(textRef(*e, "to"));
    if (!parent || !child || !tables.count(textRef(*parent, "id")) || !tables.count(textRef(*child, "id"))) continue;
    const std::string label = textRef(*e, "name");
    // With multiplicities "1" and "0..*", an identifying key named places gives CUSTOMER ||--o{
    // ORDER : "places"; one that is not identifying has ".." in the middle. An unnamed key gets a
    // single space, so the quoted label is not empty.
    out += "    " + names.of(model, *parent) + " " + erMarkLeft(textRef(*e, "fromMultiplicity")) +
           (flag(*e, "identifying") ? "--" : "..") + erMarkRight(textRef(*e, "toMultiplicity")) + " " +
           names.of(model, *child) + " : " + quoted(label.empty() ? std::string(" ") : label) + "\n";
  }
  return tables.empty() ? std::string() : out;
}

std::string classDiagram(const Model& model, const Placed& placed) {
  Names names;
  std::string out = "classDiagram\n";
  std::set<std::string> classes;
  // An unknown or missing visibility writes no sign.
  const auto visibility = [](const std::string& v) {
    return v == "public" ? "+" : v == "private" ? "-" : v == "protected" ? "#" : v == "package" ? "~" : "";
  };
  for (const Json* c : placed.boxes) {
    const std::string& type = textRef(*c, "type");
    // Other elements on the diagram are left out, and so are the lines that touch them.
    if (type != kind::Class && type != "Interface" && type != "Enumeration") continue;
    classes.insert(textRef(*c, "id"));
    out += "    class " + names.of(model, *c) + " {\n";
    if (type == "Interface") out += "        <<interface>>\n";
    if (type == "Enumeration") out += "        <<enumeration>>\n";
    for (const Json* m : browse::orderedRecords(model.elements, model.elements.with("parent", textRef(*c, "id")))) {
      const std::string& mt = textRef(*m, "type");
      if (mt == kind::Attribute) {
        // Types go through identifier too, so "List<Order>" is written "List_Order_".
        out += "        " + std::string(visibility(textRef(*m, "visibility"))) + identifier(textRef(*m, "name"));
        if (!textRef(*m, "dataType").empty()) out += " : " + identifier(textRef(*m, "dataType"));
        out += "\n";
      } else if (mt == kind::Operation) {
        // Parameters are not written; the empty brackets are what makes Mermaid read the member as
        // a method.
        out += "        " + std::string(visibility(textRef(*m, "visibility"))) + identifier(textRef(*m, "name")) + "()";
        if (!textRef(*m, "returnType").empty()) out += " " + identifier(textRef(*m, "returnType"));
        out += "\n";
      }
    }
    out += "    }\n";
  }
  for (const auto& [line, e] : placed.lines) {
    // Here the ends come from the shapes, so a line without an element can still be drawn.
    const Json* from = elementOfShape(model, textRef(*line, "from"));
    const Json* to = elementOfShape(model, textRef(*line, "to"));
    if (!from || !to || !classes.count(textRef(*from, "id")) || !classes.count(textRef(*to, "id"))) continue;
    const std::string type = e ? textRef(*e, "type") : std::string();
    // A generalization or realization points from the subclass to its parent: "Parent <|-- Child".
    const std::string a = names.of(model, *from), b = names.of(model, *to);
    // The relationship's type is tested before its aggregation. For an aggregation the diamond
    // stands at the "from" end: "Order *-- Item" makes Order the whole. Whatever matches nothing,
    // including a line without an element, becomes a plain arrow.
    const std::string aggregation = e ? textRef(*e, "aggregation") : std::string();
    if (type == kind::Generalization) out += "    " + b + " <|-- " + a + "\n";
    else if (type == "Realization") out += "    " + b + " <|.. " + a + "\n";
    else if (type == "Dependency") out += "    " + a + " ..> " + b + "\n";
    else if (aggregation == "composite") out += "    " + a + " *-- " + b + "\n";
    else if (aggregation == "shared") out += "    " + a + " o-- " + b + "\n";
    else out += "    " + a + " --> " + b + "\n";
  }
  return classes.empty() ? std::string() : out;
}

// Nodes are numbered n1, n2 and so on and carry the name as a quoted label, so names may repeat or
// hold any sign without Names being needed.
std::string flowchart(const Model& model, const Placed& placed) {
  std::string out = "flowchart LR\n";
  std::map<std::string, std::string> nodes; // element id → node id
  for (const Json* e : placed.boxes) {
    // Notes get no node, so lines to them find no end below and are skipped.
    if (textRef(*e, "type") == kind::Note) continue;
    const std::string node = "n" + std::to_string(nodes.size() + 1);
    nodes[textRef(*e, "id")] = node;
    out += "    " + node + "[" + quoted(browse::elementName(model, *e)) + "]\n";
  }
  for (const auto& [line, e] : placed.lines) {
    const Json* from = elementOfShape(model, textRef(*line, "from"));
    const Json* to = elementOfShape(model, textRef(*line, "to"));
    if (!from || !to) continue;
    const auto a = nodes.find(textRef(*from, "id")), b = nodes.find(textRef(*to, "id"));
    if (a == nodes.end() || b == nodes.end()) continue;
    const std::string label = e ? textRef(*e, "name") : std::string();
    // A named line reads n1 -->|"sends"| n2, an unnamed one n1 --> n2.
    out += "    " + a->second + " -->" + (label.empty() ? std::string() : "|" + quoted(label) + "|") + " " + b->second + "\n";
  }
  return nodes.empty() ? std::string() : out;
}

} // namespace

// The sign next to the line gives the minimum, the outer one the maximum: "0..*" is "}o" here and
// "o{" on the right. Anything not listed, an empty multiplicity included, counts as exactly one.
std::string erMarkLeft(const std::string& multiplicity) {
  if (multiplicity == "0..1") return "|o";
  if (multiplicity == "0..*" || multiplicity == "*") return "}o";
  if (multiplicity == "1..*") return "}|";
  return "||";
}

// Mirror image of erMarkLeft; a multiplicity added to one must be added to the other.
std::string erMarkRight(const std::string& multiplicity) {
  if (multiplicity == "0..1") return "o|";
  if (multiplicity == "0..*" || multiplicity == "*") return "o{";
  if (multiplicity == "1..*") return "|{";
  return "||";
}

// A diagram without a type is written as a flowchart.
std::string mermaidOf(const Model& model, const Json& diagram) {
  const Placed placed = placedOn(model, diagram.value("id", std::string()));
  const std::string type = diagram.value("type", std::string());
  if (type == "ERDiagram") return erDiagram(model, placed);
  if (type == "ClassDiagram") return classDiagram(model, placed);
  return flowchart(model, placed);
}

} // namespace kestrova
