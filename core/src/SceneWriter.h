#pragma once
// Writes a scene document straight into text: a large diagram has tens of thousands of drawing
// items, and building them as a JSON tree first would cost more than drawing them.
#include "SceneGeometry.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrova::scene {

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};
// 0xRRGGBB, opaque.
Rgba rgb(std::uint32_t value);
Rgba withAlpha(Rgba c, std::uint8_t alpha);
// `a` moved towards `b` by t (0 keeps a, 1 gives b).
Rgba mix(Rgba a, Rgba b, double t);
// "#RRGGBB" when opaque, else "#RRGGBBAA".
std::string colorText(Rgba c);
// Reads "#RRGGBB" (and "#RRGGBBAA"); false for anything else.
bool parseColor(const std::string& text, Rgba& out);

// Appends a number with at most two decimals, without a trailing zero ("12", "12.5", "-0.25").
void appendNumber(std::string& out, double value);
// Appends a JSON string literal.
void appendString(std::string& out, const std::string& text);
// A 64-bit hash of text, continuing from `seed`.
std::uint64_t hashText(std::uint64_t seed, std::string_view text);

// A path of M, L, Q, C and Z segments.
class PathData {
public:
  PathData& move(Pt p);
  PathData& line(Pt p);
  PathData& quad(Pt c, Pt p);
  PathData& cubic(Pt c1, Pt c2, Pt p);
  PathData& close();
  const std::string& text() const { return text_; }
  bool empty() const { return text_.empty(); }

private:
  void segment(char command, std::initializer_list<double> numbers);
  std::string text_;
};

class SceneWriter;

// Where the writer stands: the items written and their text so far.
struct WriterMark {
  size_t items = 0;
  size_t text = 0;
  size_t owners = 0; // owner numbers written
};

// One drawing item being written; the keys are added by the calls and the object is closed when
// the item goes out of scope (at the end of the statement that made it).
class Item {
public:
  Item(const Item&) = delete;
  Item& operator=(const Item&) = delete;
  ~Item();

  Item& fill(Rgba c);
  Item& stroke(Rgba c);
  Item& width(double w);
  Item& dash(double on, double off);
  Item& rx(double r);
  Item& owner(int shape);
  Item& clip(int index);
  // Text only.
  Item& bold();
  Item& italic();
  Item& anchor(const char* how);   // "middle" or "end"
  Item& baseline(const char* how); // "central", "middle" or "hanging"
  Item& halo(Rgba c, double w);    // an outline under the fill

private:
  friend class SceneWriter;
  Item(std::string& out, std::vector<std::pair<size_t, size_t>>& owners) : out_(out), owners_(owners) {}
  std::string& out_;
  std::vector<std::pair<size_t, size_t>>& owners_;
};

struct ShapeEntry {
  std::string id, type, label;
  Box frame;
  bool connector = false;
  bool hasEnds = false;
  Pt from, to;
};

class SceneWriter {
public:
  SceneWriter();

  Item rect(const Box& b);
  Item poly(const std::vector<Pt>& points, bool closed = false);
  Item path(const PathData& d);
  Item circle(Pt c, double r);
  Item text(Pt at, const std::string& text, double size);
  Item image(const Box& b, const std::string& href);

  // Adds a selectable shape; answers its position for the items' owner.
  int shape(const ShapeEntry& s);
  // Adds a clip rectangle; answers its position.
  int clip(const Box& b, double rx = 0);
  size_t itemCount() const { return items_; }

  WriterMark mark() const { return {items_, items_text_.size(), owners_.size()}; }
  // The text of the items written between two marks, without a leading separator.
  std::string_view itemsBetween(const WriterMark& from, const WriterMark& to) const;
  // A hash of that text that leaves the owner numbers out: a shape drawn alike at another
  // position of the shape list hashes alike.
  std::uint64_t hashBetween(const WriterMark& from, const WriterMark& to) const;
  // The text of shape entry `at` (its position), as written.
  std::string_view shapeText(int at) const;
  const std::string& clipsText() const { return clips_text_; }

  // The whole document. `extra` is written as it stands after the last key (",\"key\":value...").
  std::string document(const std::string& name, const std::string& diagramType, Rgba paper, const Box& viewBox,
                       const std::vector<std::string>* hide, const std::string& extra = {}) const;
  // A document of the same head and shape list whose items are `items` (joined item texts).
  std::string documentWith(const std::string& items, const std::string& name, const std::string& diagramType,
                           Rgba paper, const Box& viewBox, const std::string& extra) const;

private:
  void begin(const char* kind);
  std::string items_text_;
  std::string shapes_text_;
  std::string clips_text_;
  std::vector<std::pair<size_t, size_t>> owners_; // where each owner number's digits are in items_text_
  std::vector<size_t> shapeEnds_;                 // where each shape entry ends in shapes_text_
  size_t items_ = 0;
  int shapes_ = 0;
  int clips_ = 0;
};

} // namespace kestrova::scene
