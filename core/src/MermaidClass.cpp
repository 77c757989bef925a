// Class diagrams in mermaid: classes with their members and annotations, namespaces as areas, and
// the relationships (inheritance, realisation, composition, aggregation, association, dependency)
// with their cardinalities and labels.
#include "Mermaid.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace kestrova::mermaid {
namespace {

// What is known while the lines are read. `boxes` and `elements` share their keys, the names as
// idOf() gives them, and classBox() fills both together; a lookup in `elements` is good only after
// classBox() has run for that name.
struct Classes {
  Sketch s{"ClassDiagram"};
  std::map<std::string, size_t> boxes; // by the name the code uses
  std::map<std::string, std::string> elements;
  std::vector<size_t> spaces;          // the namespaces open around the line

  // "Name~T~" reads "Name<T>".
  static std::string shown(const std::string& name) {
    // Everything between the first and the last tilde goes into the brackets: "Map~K, V~" reads
    // "Map<K, V>". A single tilde is left as it is.
    std::string out = name;
    const size_t a = out.find('~');
    if (a != std::string::npos) {
      const size_t b = out.rfind('~');
      if (b > a) out = out.substr(0, a) + "<" + out.substr(a + 1, b - a - 1) + ">" + out.substr(b + 1);
    }
    return out;
  }

  // Every key of `boxes` and `elements` comes from here, so a lookup by the name as written has to
  // pass through it too.
  static std::string idOf(const std::string& name) { return mermaid::idOf(name, " (){},\""); }

  // Finds the class or makes it at its first mention. That mention also settles its namespace: a
  // class first named in a relationship outside stays outside, even when a namespace lists it
  // later.
  size_t classBox(const std::string& name) {
    const std::string id = idOf(name);
    const auto known = boxes.find(id);
    if (known != boxes.end()) return known->second;
    const std::string e = s.element("Class", shown(id));
    elements[id] = e;
    std::optional<size_t> in;
    if (!spaces.empty()) in = spaces.back();
    const size_t box = s.box(e, 160, 90, in);
    boxes[id] = box;
    return box;
  }

  // Interface and enumeration change the element's type, in upper or lower case alike; every other
  // annotation becomes the stereotype, spelled as written.
  void annotate(const std::string& name, const std::string& annotation) {
    classBox(name);
    std::string a;
    for (char c : annotation) a += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // A copy is changed and put back, so the new type or stereotype reaches the model only with
    // put() below.
    Json changed = *s.model.elements.find(elements[idOf(name)]);
    if (a == "interface") changed["type"] = "Interface";
    else if (a == "enumeration") changed["type"] = "Enumeration";
    else changed["stereotype"] = annotation;
    s.model.elements.put(changed);
  }

  // Adds one line of a class's body, or the text after "Name :", as an operation, an attribute or
  // an annotation. The class is made even when the line turns out empty.
  void member(const std::string& name, std::string m) {
    classBox(name);
    m = trim(m);
    if (m.empty()) return;
    // The length test leaves "<<>>" out, which would give an empty annotation.
    if (startsWith(m, "<<") && m.size() > 4 && m.substr(m.size() - 2) == ">>") {
      annotate(name, m.substr(2, m.size() - 4));
      return;
    }
    Json props = Json::object();
    static const std::map<char, const char*> marks = {{'+', "public"}, {'-', "private"}, {'#', "protected"}, {'~', "package"}};
    if (const auto v = marks.find(m[0]); v != marks.end()) {
      props["visibility"] = v->second;
      m = trim(m.substr(1));
    }
    while (!m.empty() && (m.back() == '$' || m.back() == '*')) m.pop_back();
    // Brackets make it an operation. "+find(id: int) List~T~$" has lost its "+" and "$" by now and
    // gives the name "find", the parameters "id: int" and the return type "List<T>".
    const size_t open = m.find('(');
    const size_t close = m.rfind(')');
    const std::string owner = elements[idOf(name)];
    if (open != std::string::npos && close != std::string::npos && close > open) {
      props["parameters"] = shown(m.substr(open + 1, close - open - 1));
      std::string result = trim(m.substr(close + 1));
      while (!result.empty() && (result.front() == '$' || result.front() == '*' || result.front() == ':')) result = trim(result.substr(1));
      if (!result.empty()) props["returnType"] = shown(result);
      s.element("Operation", trim(m.substr(0, open)), props, owner);
    } else {
      // "age: int" is split into name and type; "int age", without a colon, stays whole as the
      // attribute's name.
      const size_t colon = m.find(':');
      if (colon != std::string::npos) {
        props["dataType"] = shown(trim(m.substr(colon + 1)));
        m = trim(m.substr(0, colon));
      }
      s.element("Attribute", shown(m), props, owner);
    }
  }

  // "A "1" <|-- "many" B : label"; false when the line is no relationship.
  bool relation(const std::string& line) {
    // Returning false has to leave the model untouched, since readClasses then tries the same line
    // as a member and as a lone class. No class is made until the arrow has been read.
    std::string body = line, label;
    const size_t colon = body.find(" : ");
    // A colon without spaces around it starts a label only after a "--", as in "A-->B:uses" or "A
    // --> B: uses". Before that it may belong to a member line.
    const size_t bare = body.find(':');
    if (colon != std::string::npos) {
      label = trim(body.substr(colon + 3));
      body = body.substr(0, colon);
    } else if (bare != std::string::npos && body.find("--") != std::string::npos && bare > body.find("--")) {
      label = trim(body.substr(bare + 1));
      body = body.substr(0, bare);
    }
    // Tokens, quoted cardinalities kept whole.
    std::vector<std::string> tokens;
    std::string cur;
    bool quoted = false;
    for (char c : body) {
      if (c == '"') quoted = !quoted;
      if (!quoted && (c == ' ' || c == '\t')) {
        if (!cur.empty()) tokens.push_back(cur), cur.clear();
      } else {
        cur += c;
      }
    }
    if (!cur.empty()) tokens.push_back(cur);
    // The first token holding "--" or ".." is the arrow; without one, `arrow` stays at the number
    // of tokens and the test below fails.
    size_t arrow = tokens.size();
    for (size_t i = 0; i < tokens.size(); ++i)
      if (tokens[i].find("--") != std::string::npos || tokens[i].find("..") != std::string::npos) {
        arrow = i;
        break;
      }
    // Something must stand on both sides of the arrow. The test for 0 comes first because size() -
    // 1 would wrap around for an empty line.
    if (arrow == 0 || arrow >= tokens.size() - 1) return false;
    const std::string a = tokens[0], b = tokens.back();
    // In 'A "1" *-- "many" B' there are five tokens and the arrow is at 2, so token 1 is the near
    // cardinality and token 3 the far one.
    const std::string fromCard = arrow == 2 ? unquoted(tokens[1]) : "";
    const std::string toCard = tokens.size() - arrow == 3 ? unquoted(tokens[arrow + 1]) : "";
    if (arrow > 2 || tokens.size() - arrow > 3) throw Unreadable("a relationship that does not read");
    const std::string& r = tokens[arrow];
    const bool dotted = r.find("..") != std::string::npos;
    // The line's two characters part the ends: "<|--" gives "<|" and nothing, "..|>" gives nothing
    // and "|>".
    const size_t mid = r.find(dotted ? ".." : "--");
    const std::string left = r.substr(0, mid), right = r.substr(mid + 2);
    static const std::vector<std::string> ends = {"", "<|", "|>", "*", "o", "<", ">", "()"};
    if (std::find(ends.begin(), ends.end(), left) == ends.end() || std::find(ends.begin(), ends.end(), right) == ends.end())
      throw Unreadable("an unknown relationship");
    const size_t ba = classBox(a), bb = classBox(b);
    const std::string ea = elements[idOf(a)], eb = elements[idOf(b)];
    // `downward` tells the layout which end goes above: the `from` end when true, the `to` end
    // when false. It is apart from the direction the relationship is stored in.
    const auto link = [&](const char* type, Json props, size_t from, size_t to, const std::string& ef, const std::string& et,
                          bool downward) {
      props["from"] = ef;
      props["to"] = et;
      s.line(s.element(type, label, props), from, to, downward);
    };
    if (left == "<|" || right == "|>") {
      // The general one sits above.
      const bool aIsGeneral = left == "<|";
      // "Animal <|-- Dog" and "Dog --|> Animal" both run from Dog to Animal, with `downward` false
      // so that Animal is above.
      const char* type = dotted ? "Realization" : "Generalization";
      if (aIsGeneral) link(type, Json::object(), bb, ba, eb, ea, false);
      else link(type, Json::object(), ba, bb, ea, eb, false);
    } else if (left == "*" || left == "o" || right == "*" || right == "o") {
      // The whole holds the diamond and sits above.
      const bool aWhole = left == "*" || left == "o";
      // "Wheel --* Car" is stored from Car to Wheel, and the cardinalities change places with the
      // ends: the one written beside Car becomes fromMultiplicity. With a diamond at both ends the
      // left one decides.
      const std::string how = (aWhole ? left : right) == "*" ? "composite" : "shared";
      Json props = {{"aggregation", how},
                    {"fromMultiplicity", aWhole ? fromCard : toCard},
                    {"toMultiplicity", aWhole ? toCard : fromCard}};
      if (aWhole) link("Association", props, ba, bb, ea, eb, true);
      else link("Association", props, bb, ba, eb, ea, true);
    } else if (dotted) {
      // "A <.. B" runs from B to A, yet A is laid out above, as it is in "A ..> B": the first one
      // written is on top either way.
      if (left == "<") link("Dependency", Json::object(), bb, ba, eb, ea, false);
      else link("Dependency", Json::object(), ba, bb, ea, eb, true);
    } else {
      link("Association", {{"fromMultiplicity", fromCard}, {"toMultiplicity", toCard}}, ba, bb, ea, eb, true);
    }
    return true;
  }
};

// Tested before relationships, members and lone classes. Without it a styling line or a note would
// end as a class named after the whole line.
bool ignored(const std::string& word) {
  static const std::vector<std::string> words = {"classDef", "style", "cssClass", "click", "callback", "link",
                                                 "note", "title", "accTitle", "accDescr", "accTitle:", "accDescr:"};
  return std::find(words.begin(), words.end(), word) != words.end();
}

} // namespace

// The order of the tests matters: a relationship's label may hold a colon, so it is tried before
// the member form "Name : member", and the lone class name, which takes whatever is left, comes
// last.
Sketch readClasses(const std::vector<std::string>& lines) {
  Classes c;
  std::optional<std::string> body; // the class whose members are being listed
  for (const std::string& line : lines) {
    // Inside a class's braces each line is a member until the closing one, so a member that begins
    // with "class" or "note" is not read as a statement.
    if (body) {
      if (line == "}") body.reset();
      else c.member(*body, line);
      continue;
    }
    const auto [word, rest] = firstWord(line);
    if (word == "direction") {
      // The layout knows only one sideways style, so "RL" is laid out like "LR"; whatever is
      // neither goes downwards.
      c.s.style = rest == "LR" || rest == "RL" ? layout::Style::Right : layout::Style::Down;
    } else if (ignored(word)) {
      continue;
    } else if (line == "}") {
      if (c.spaces.empty()) throw Unreadable("a brace closes nothing");
      c.spaces.pop_back();
    } else if (word == "namespace") {
      std::string name = trim(rest);
      if (name.empty() || name.back() != '{') throw Unreadable("a namespace without its brace");
      if (c.spaces.size() >= kMostDepth) throw Unreadable("namespaces nested too deeply");
      name = trim(name.substr(0, name.size() - 1));
      std::optional<size_t> in;
      if (!c.spaces.empty()) in = c.spaces.back();
      // The parent is taken before the push, so that a nested namespace lies in the one around it.
      c.spaces.push_back(c.s.box(c.s.element("Package", name), 1, 1, in, true));
    } else if (word == "class") {
      std::string name = rest;
      const bool opens = !name.empty() && name.back() == '{';
      if (opens) name = trim(name.substr(0, name.size() - 1));
      std::string label;
      // 'class Shop["Corner shop"] {' has lost its brace here; it leaves the label "Corner shop"
      // and the name "Shop".
      if (const size_t sq = name.find('['); sq != std::string::npos) {
        label = unquoted(name.substr(sq + 1, name.rfind(']') - sq - 1));
        name = trim(name.substr(0, sq));
      }
      c.classBox(name);
      if (!label.empty()) {
        // Only the shown name changes. The class is still found under the name the code uses.
        Json e = *c.s.model.elements.find(c.elements[Classes::idOf(name)]);
        e["name"] = label;
        c.s.model.elements.put(e);
      }
      if (opens) body = Classes::idOf(name);
    } else if (startsWith(line, "<<")) {
      const size_t end = line.find(">>");
      if (end == std::string::npos) throw Unreadable("an annotation without its end");
      // "<<interface>> Shape" annotates Shape, making the class if it is new.
      c.annotate(trim(line.substr(end + 2)), line.substr(2, end - 2));
    } else if (c.relation(line)) {
      continue;
    } else if (const size_t colon = line.find(':'); colon != std::string::npos) {
      // Split at the first colon, so "Shop : +open(day: int)" keeps the second one inside the
      // member.
      c.member(line.substr(0, colon), line.substr(colon + 1));
    } else {
      c.classBox(line); // a class named alone
    }
  }
  if (body || !c.spaces.empty()) throw Unreadable("a brace left open");
  // A member of a local object is not moved on return by itself; without std::move the whole
  // sketch would be copied.
  return std::move(c.s);
}

} // namespace kestrova::mermaid
