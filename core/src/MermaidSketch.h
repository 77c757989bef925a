#pragma once
// What a mermaid reader makes of the code: a throwaway model holding one diagram, with its boxes
// (and the areas they sit in) and its lines, not placed yet unless the reader placed them itself.
// Also the small text helpers the readers share.
#include "Layout.h"
#include "Model.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kestrova::mermaid {

// Code that does not read, or is larger than a picture is drawn for: the code shows instead.
struct Unreadable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

inline constexpr size_t kMostNodes = 300;
inline constexpr size_t kMostMessages = 2000;
// Fragments, namespaces, composite states and boundaries nested deeper than this do not read.
inline constexpr size_t kMostDepth = 20;

class Sketch {
public:
  explicit Sketch(const std::string& diagramType);

  // A model element under the diagram's model (or under `parent`); answers its id.
  std::string element(const std::string& type, const std::string& name, Json props = Json::object(),
                      const std::string& parent = {});
  // A box showing the element, `w` x `h` before its texts are measured, inside area `in`.
  size_t box(const std::string& element, double w, double h, std::optional<size_t> in = std::nullopt,
             bool area = false);
  // A line showing the element between two boxes; `downward` false lays `to` out above `from`.
  void line(const std::string& element, size_t from, size_t to, bool downward = true);

  // Puts the shapes, as they stand, into the model (again after they moved).
  void commit();

  struct Line {
    Json shape;
    size_t from = 0, to = 0;
    bool downward = true;
  };

  Model model;
  std::string diagram = "d";
  std::vector<Json> boxes; // shape rows, in painting order
  std::vector<std::optional<size_t>> parent;
  std::vector<bool> areas;
  std::vector<Line> lines;
  layout::Style style = layout::Style::Down;
  bool placed = false; // the reader placed every shape itself

private:
  std::string next(char prefix);
  std::string root_;
  long long counter_ = 0;
};

// The code's lines without comments ("%%" to the end of a line), trimmed, empty ones dropped.
std::vector<std::string> codeLines(const std::string& code);
std::string trim(const std::string& s);
bool startsWith(const std::string& s, const std::string& head);
// The first word (up to a space or tab) and the rest, trimmed.
std::pair<std::string, std::string> firstWord(const std::string& s);
// Text between double quotes loses them.
std::string unquoted(const std::string& s);
// The id a statement names, without its ":::style" suffix; refused when empty or holding one of
// the `forbidden` characters.
std::string idOf(std::string name, const char* forbidden);
// Mermaid's line breaks in labels ("<br>", "<br/>") as spaces.
std::string plainLabel(const std::string& s);

} // namespace kestrova::mermaid
