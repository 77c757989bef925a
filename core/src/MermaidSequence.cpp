// Sequence diagrams in mermaid: participants and actors side by side in the order they appear,
// messages one below the other (numbered with autonumber), notes beside or over lifelines, and
// loop, alt, opt, par, critical and break fragments framed around their messages with one band
// for each operand. The reader places everything itself: columns far enough apart for the
// labels between them, rows in the order written.
#include "Mermaid.h"

#include "SceneLayout.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

namespace kestrova::mermaid {
namespace {

constexpr double kHeadGap = 40;   // between lifeline heads
constexpr double kRow = 40;       // one message
constexpr double kSelfRow = 64;   // a message to its own lifeline
constexpr double kLabelRise = 26; // from a row's top to its line: the label sits above
constexpr double kBandTop = 22;   // inside an operand's band, above its first row
constexpr double kTag = 20;       // a fragment's name band

// One row of the diagram as read, before anything is placed. Items live in one flat list and
// fragments name theirs by index, which holds while the list grows.
struct Item {
  enum Kind { Message, Note, Fragment } kind = Message;
  size_t from = 0, to = 0; // lifelines (a note's first and last)
  std::string label;       // the message's label, the note's text, the fragment's operator
  std::string sort = "synch";
  // Zero means not numbered: the count is raised before it is used, so the first number is 1.
  long long order = 0;
  int side = 2; // a note: 0 right of, 1 left of, 2 over
  std::vector<std::pair<std::string, std::vector<size_t>>> operands; // guard and items
  double w = 0, h = 0; // a note's size
};

struct Participant {
  std::string id, name;
  bool actor = false;
};

// Gathers participants and items in written order without coordinates. The columns depend on
// labels that may come much later, so nothing can be placed until the last line is read.
struct Reader {
  std::vector<Participant> people;
  std::map<std::string, size_t> byId;
  std::vector<Item> items;
  std::vector<size_t> root;
  std::vector<std::optional<size_t>> open; // fragments open around the line (none: a box or rect)
  bool numbered = false;
  long long next = 0;
  size_t messages = 0;

  // Finds or adds a participant; its index is its column, given by first mention. A later
  // declaration may still name it or make it an actor, without moving its column.
  size_t person(const std::string& raw, bool actor = false, const std::string& name = {}) {
    const std::string id = trim(raw);
    if (id.empty() || id.find_first_of(":,") != std::string::npos) throw Unreadable("not a participant");
    const auto it = byId.find(id);
    if (it != byId.end()) {
      if (!name.empty()) people[it->second].name = name;
      if (actor) people[it->second].actor = true;
      return it->second;
    }
    if (people.size() >= kMostNodes) throw Unreadable("too many participants");
    people.push_back({id, name.empty() ? id : name, actor});
    byId[id] = people.size() - 1;
    return people.size() - 1;
  }

  // Where the next item goes: the last operand of the innermost fragment, passing over the empty
  // entries of boxes and rects. In "alt", "rect", message, the message belongs to the alt. The
  // reference points into `items`, so it must not be kept while that list grows.
  std::vector<size_t>& list() {
    for (auto it = open.rbegin(); it != open.rend(); ++it)
      if (*it) return items[**it].operands.back().second;
    return root;
  }

  void add(Item item) {
    // Stored first: its index is known only then, and growing `items` could leave a reference from
    // list() dangling.
    items.push_back(std::move(item));
    list().push_back(items.size() - 1);
  }

  bool message(const std::string& line) {
    const size_t colon = line.find(':');
    // The arrow is sought before the colon only, so that "->" in a message's text is not taken for
    // one.
    const std::string head = line.substr(0, colon);
    // The arrows, longest first at each place.
    static const std::vector<std::pair<std::string, std::string>> arrows = {
        {"<<-->>", "reply"}, {"<<->>", "synch"}, {"-->>", "reply"}, {"->>", "synch"}, {"--x", "reply"}, {"-x", "asynch"},
        {"--)", "reply"},    {"-)", "asynch"},   {"-->", "reply"},  {"->", "synch"}};
    size_t at = std::string::npos, length = 0;
    std::string sort;
    // The earliest place wins, and at one place the longer arrow: in "A-->>B" both "-->>" and
    // "-->" fit at 1, and the list's order picks the first. Otherwise ">B" would be read as the
    // receiver.
    for (size_t i = 0; i < head.size() && at == std::string::npos; ++i)
      for (const auto& [arrow, kind] : arrows)
        if (head.compare(i, arrow.size(), arrow) == 0) {
          at = i, length = arrow.size(), sort = kind;
          break;
        }
    if (at == std::string::npos) return false;
    std::string to = head.substr(at + length);
    to = trim(to);
    // A "+" or "-" before the receiver marks activation. Left in, "A->>+B" would add a participant
    // "+B".
    if (!to.empty() && (to[0] == '+' || to[0] == '-')) to = trim(to.substr(1));
    Item m;
    // The sender is looked up first, so of two new participants it gets the column further left.
    m.from = person(head.substr(0, at));
    m.to = person(to);
    m.sort = sort;
    m.label = colon == std::string::npos ? "" : plainLabel(line.substr(colon + 1));
    if (numbered) m.order = ++next;
    if (++messages > kMostMessages) throw Unreadable("too many messages");
    add(std::move(m));
    return true;
  }

  void note(const std::string& rest, scene::TextMetrics& metrics) {
    const size_t colon = rest.find(':');
    if (colon == std::string::npos) throw Unreadable("a note without its text");
    std::string where = trim(rest.substr(0, colon));
    // The lower-case copy is only for finding the keyword; the names are cut from the original,
    // since participants differ by case.
    std::string lower;
    for (char c : where) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    Item n;
    n.kind = Item::Note;
    std::string who;
    if (startsWith(lower, "right of ")) n.side = 0, who = where.substr(9);
    else if (startsWith(lower, "left of ")) n.side = 1, who = where.substr(8);
    else if (startsWith(lower, "over ")) n.side = 2, who = where.substr(5);
    else throw Unreadable("a note placed nowhere");
    const size_t comma = who.find(',');
    n.from = person(who.substr(0, comma));
    n.to = comma == std::string::npos ? n.from : person(who.substr(comma + 1));
    // "over B,A" is the same note as "over A,B"; the placing relies on `from` being the left
    // column.
    if (n.to < n.from) std::swap(n.from, n.to);
    n.label = trim(rest.substr(colon + 1));
    for (const char* br : {"<br/>", "<br />", "<br>"})
      for (size_t p = n.label.find(br); p != std::string::npos; p = n.label.find(br)) n.label.replace(p, std::string(br).size(), "\n");
    // As a note box draws it: wrapped inside its padding and folded corner.
    double widest = 0;
    // First wrapped at a width no text reaches, to find the longest line as written.
    for (const std::string& l : metrics.wrap(n.label, scene::metric::kNoteSize, 1e9)) widest = std::max(widest, metrics.width(l, scene::metric::kNoteSize));
    n.w = std::ceil(std::clamp(widest + 2 * scene::metric::kPad + scene::metric::kFold / 2 + 4, 60.0, 260.0));
    // Wrapped again at the width the box really gets: once that is held at 260, long lines break
    // and the note needs more rows.
    const size_t rows = metrics.wrap(n.label, scene::metric::kNoteSize, n.w - 2 * scene::metric::kPad - scene::metric::kFold / 2).size();
    n.h = std::ceil(2 * scene::metric::kPad + scene::metric::kNoteStep * static_cast<double>(std::max<size_t>(rows, 1)));
    add(std::move(n));
  }

  void fragment(const std::string& op, const std::string& guard) {
    if (open.size() >= kMostDepth) throw Unreadable("fragments nested too deeply");
    Item f;
    f.kind = Item::Fragment;
    f.label = op;
    // A fragment starts with one operand, because list() takes the last one without asking whether
    // there is any.
    f.operands.push_back({plainLabel(guard), {}});
    // Added before it is opened; the other way round list() would put the fragment inside itself.
    add(std::move(f));
    open.push_back(items.size() - 1);
  }
};

// Turns the items into boxes and lines. height(), band() and span() only measure, while
// placeList() and placeItem() add to the sketch, going down into fragments. `centre` and
// `lifelines` must be filled for every participant before the first placing.
struct Placer {
  Reader& r;
  Sketch& s;
  std::vector<double> centre;
  std::vector<size_t> lifelines; // box of each participant

  // The room an item takes in its list. An opt around one plain message has a band of 40 + 22 + 6
  // = 68 and so takes 20 + 68 + 12 = 100.
  double height(size_t i) const {
    const Item& it = r.items[i];
    if (it.kind == Item::Message) return it.from == it.to ? kSelfRow : kRow;
    if (it.kind == Item::Note) return it.h + 16;
    return kTag + static_cast<double>(it.operands.size()) * band(it) + 12;
  }
  // All operands of a fragment get the height of the tallest: with one message in the first and
  // two in the second, both are 80 + 22 + 6 = 108. An empty operand still gets 50.
  double band(const Item& f) const {
    double most = 0;
    for (const auto& [guard, list] : f.operands) {
      double sum = 0;
      for (size_t i : list) sum += height(i);
      most = std::max(most, sum);
    }
    return std::max(50.0, most + kBandTop + 6);
  }
  // The columns an item spans, and how deeply fragments nest inside it.
  void span(size_t i, size_t& lo, size_t& hi, int& depth) const {
    const Item& it = r.items[i];
    if (it.kind != Item::Fragment) {
      lo = std::min({lo, it.from, it.to});
      hi = std::max({hi, it.from, it.to});
      return;
    }
    // The depth is 1 for a fragment without others inside and one more for each level it holds.
    // The column bounds are widened in place, so the caller sets them to an empty range first.
    int inner = 0;
    for (const auto& [guard, list] : it.operands)
      for (size_t k : list) {
        int d = 0;
        span(k, lo, hi, d);
        inner = std::max(inner, d);
      }
    depth = std::max(depth, inner + 1);
  }

  void placeList(const std::vector<size_t>& list, double y) {
    for (size_t i : list) {
      placeItem(i, y);
      y += height(i);
    }
  }

  void placeItem(size_t i, double y) {
    const Item& it = r.items[i];
    if (it.kind == Item::Message) {
      const double at = y + kLabelRise;
      Json props = {{"from", text(s.boxes[lifelines[it.from]], "element")}, {"to", text(s.boxes[lifelines[it.to]], "element")},
                    {"sort", it.sort}};
      if (it.sort == "reply") props["reply"] = true;
      // A message without a number gets no order at all, rather than 0.
      if (it.order) props["order"] = it.order;
      s.line(s.element("Message", it.label, props), lifelines[it.from], lifelines[it.to]);
      s.lines.back().shape["points"] = Json::array({Json::array({centre[it.from], at}), Json::array({centre[it.to], at})});
      return;
    }
    if (it.kind == Item::Note) {
      double x = centre[it.from] - it.w / 2;
      if (it.side == 0) x = centre[it.from] + 10;
      if (it.side == 1) x = centre[it.from] - 10 - it.w;
      double w = it.w;
      // Over two lifelines the note reaches at least 20 past both. With centres at 100 and 260 and
      // a width of 80, x is 60 and the width grows to 260 + 20 - 60 = 220.
      if (it.side == 2 && it.to != it.from) {
        x = std::min(x, centre[it.from] - 20);
        w = std::max(it.w, centre[it.to] + 20 - x);
      }
      const size_t b = s.box(s.element("NOTE", "", {{"text", it.label}}), w, it.h);
      s.boxes[b]["x"] = std::round(x);
      // Half of the 16 that height() adds, so that the gap above and below is the same.
      s.boxes[b]["y"] = y + 8;
      return;
    }
    // An empty range: the first message or note inside sets both bounds.
    size_t lo = r.people.size(), hi = 0;
    int depth = 0;
    span(i, lo, hi, depth);
    // With participants but no message or note inside, the range is still empty, and the frame
    // goes around the first column.
    if (lo > hi) lo = hi = 0;
    // 26 for an innermost fragment, 38 for one around it: frames over the same columns lie 12
    // apart on each side instead of on top of each other.
    const double pad = 14 + 12 * depth;
    const double b = band(it);
    const double top = y + 4;
    const double x = std::round(centre[lo] - pad - 20), right = std::round(centre[hi] + pad + 20);
    // Made before what it frames, so that it is painted under it.
    const std::string e = s.element("CombinedFragment", "", {{"operator", it.label}});
    // Made in written order and owned by the frame's element; they get no boxes of their own.
    for (const auto& [guard, list] : it.operands) s.element("InteractionOperand", "", {{"guard", guard}}, e);
    const size_t box = s.box(e, right - x, kTag + static_cast<double>(it.operands.size()) * b, std::nullopt, true);
    s.boxes[box]["x"] = x;
    s.boxes[box]["y"] = top;
    // With bands of 68, the first operand's rows start at top + 42 and the second's at top + 110.
    // The steps have to match height(), or the rows below would run into the frame.
    for (size_t k = 0; k < it.operands.size(); ++k) placeList(it.operands[k].second, top + kTag + b * static_cast<double>(k) + kBandTop);
  }
};

} // namespace

// Works in three passes: the lines are read into items, the columns are spread by what lies
// between them, and then boxes and lines are made from the top down.
Sketch readSequence(const std::vector<std::string>& lines, scene::TextMetrics& metrics) {
  Reader r;
  for (const std::string& line : lines) {
    auto [word, rest] = firstWord(line);
    // "create participant B" is read as "participant B"; the lifeline is drawn at full length like
    // the others.
    if (word == "create") std::tie(word, rest) = firstWord(rest);
    std::string lower;
    for (char c : word) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (word == "participant" || word == "actor") {
      const size_t as = rest.find(" as ");
      std::string id = as == std::string::npos ? rest : rest.substr(0, as);
      // Settings in "@{" after the name are cut off, so that messages find the participant by its
      // bare name.
      if (const size_t meta = id.find("@{"); meta != std::string::npos) id.erase(meta);
      r.person(id, word == "actor", as == std::string::npos ? "" : plainLabel(rest.substr(as + 4)));
    } else if (word == "autonumber") {
      // Turning numbers off keeps the count, so a later autonumber goes on from where it stopped.
      r.numbered = rest != "off";
    } else if (word == "activate" || word == "deactivate" || word == "destroy" || word == "title" || word == "link" ||
               word == "links" || word == "properties" || word == "details" || startsWith(word, "accTitle") ||
               startsWith(word, "accDescr")) {
      continue;
    } else if (word == "box" || word == "rect") {
      if (r.open.size() >= kMostDepth) throw Unreadable("nested too deeply");
      // An empty entry: it gives the matching "end" something to close but frames nothing.
      r.open.push_back(std::nullopt);
    } else if (word == "loop" || word == "alt" || word == "opt" || word == "par" || word == "critical" || word == "break") {
      r.fragment(word, rest);
    } else if (word == "else" || word == "and" || word == "option") {
      // The entry opened last must be a fragment, so an "else" inside a rect that is still open is
      // refused too.
      if (r.open.empty() || !r.open.back()) throw Unreadable("a branch outside its fragment");
      r.items[*r.open.back()].operands.push_back({plainLabel(rest), {}});
    } else if (word == "end") {
      if (r.open.empty()) throw Unreadable("an end that closes nothing");
      r.open.pop_back();
    } else if (lower == "note") {
      r.note(rest, metrics);
    } else if (!r.message(line)) {
      throw Unreadable("a line that does not read");
    }
  }
  if (!r.open.empty()) throw Unreadable("a fragment left open");

  Sketch s("InteractionDiagram");
  // Tells picture() to take the coordinates as they are instead of calling the layout engine.
  s.placed = true;
  Placer p{r, s, {}, {}};
  // Columns: each lifeline clear of the one before, and far enough from every lifeline its
  // messages and notes reach back to for their labels.
  std::vector<double> widths;
  for (const Participant& who : r.people)
    widths.push_back(std::ceil(std::max(metrics.width(who.name, 12, true) + 24, 80.0)));
  // Each demand is kept at the later of its two columns. The columns are settled from left to
  // right, so the earlier centre is known when the demand is applied.
  std::vector<std::vector<std::pair<size_t, double>>> reach(r.people.size()); // (earlier column, distance)
  double leftmost = 0;
  for (const Item& it : r.items) {
    if (it.kind == Item::Message) {
      // The number is drawn as part of the label, so it is measured with it.
      std::string shown = it.order ? std::to_string(it.order) + ". " + it.label : it.label;
      const double label = metrics.width(shown, scene::metric::kLineSize) + 8;
      // A message to its own lifeline takes its room to the right, so it pushes the next column
      // away. The last column has none to push.
      if (it.from == it.to) {
        if (it.from + 1 < r.people.size()) reach[it.from + 1].push_back({it.from, 36 + 4 + label + 16});
      } else {
        const size_t lo = std::min(it.from, it.to), hi = std::max(it.from, it.to);
        reach[hi].push_back({lo, label + 24});
      }
    } else if (it.kind == Item::Note) {
      if (it.side == 0 && it.from + 1 < r.people.size()) reach[it.from + 1].push_back({it.from, it.w + 30});
      if (it.side == 1 && it.from > 0) reach[it.from].push_back({it.from - 1, it.w + 30});
      // There is no column to the left to push, so the first lifeline moves right instead: a note
      // 100 wide asks for a centre of 120 and then starts at 120 - 10 - 100 = 10.
      if (it.side == 1 && it.from == 0) leftmost = std::max(leftmost, it.w + 20);
      if (it.side == 2 && it.from + 1 < r.people.size() && it.from == it.to) reach[it.from + 1].push_back({it.from, it.w / 2 + 40});
    }
  }
  for (size_t k = 0; k < r.people.size(); ++k) {
    // Two heads 80 wide have centres at 40 and 40 + 80 + 40 = 160. A message between them with a
    // text 140 wide asks for 140 + 8 + 24 = 172, which moves the second to 212.
    double c = k == 0 ? std::max(widths[0] / 2, leftmost) : p.centre[k - 1] + (widths[k - 1] + widths[k]) / 2 + kHeadGap;
    for (const auto& [j, d] : reach[k]) c = std::max(c, p.centre[j] + d);
    p.centre.push_back(std::round(c));
  }
  // Fragments first, so that they are painted under the lifelines and messages they frame.
  double bottom = 56;
  // The heights are added up beforehand because the lifeline boxes, made next, must reach below
  // the last row. The start of 56 is the same as the one given to placeList().
  for (size_t i : r.root) bottom += p.height(i);
  for (size_t k = 0; k < r.people.size(); ++k) {
    const Participant& who = r.people[k];
    const std::string e = s.element(who.actor ? "InteractionActor" : "InteractionLifeLine", who.name);
    p.lifelines.push_back(s.box(e, widths[k], bottom + 24));
    s.boxes.back()["x"] = std::round(p.centre[k] - widths[k] / 2);
  }
  // Only now, since every message looks up the boxes of its two lifelines.
  p.placeList(r.root, 56);
  // Fragments and notes were made after the lifelines; frames go first in painting order.
  std::stable_sort(s.boxes.begin(), s.boxes.end(), [&](const Json& a, const Json& b) {
    // The sort is stable, so an outer frame stays before the ones inside it and is painted under
    // them. Boxes change places here, so the positions in `p.lifelines` must not be used
    // afterwards.
    const auto rank = [&](const Json& box) {
      const std::string type = text(*s.model.elements.find(text(box, "element")), "type");
      return type == "CombinedFragment" ? 0 : type == "NOTE" ? 2 : 1;
    };
    return rank(a) < rank(b);
  });
  for (size_t i = 0; i < s.boxes.size(); ++i) s.boxes[i]["ord"] = static_cast<long long>(i);
  // Lines are numbered on from the boxes: with five boxes, these have 0 to 4 and the first line
  // gets 5.
  for (size_t i = 0; i < s.lines.size(); ++i) s.lines[i].shape["ord"] = static_cast<long long>(s.boxes.size() + i);
  return s;
}

} // namespace kestrova::mermaid
