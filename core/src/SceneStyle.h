#pragma once
// The colours of scenes: paper, ink and the colours of each kind of box in the light and the dark
// appearance, and the window's drawing options that choose between a kind's own colours and
// colours toned down for the dark appearance.
#include "Json.h"
#include "SceneWriter.h"

#include <string>

namespace kestrova::scene {

// The window's drawing options ("view"): how areas, tables and the other boxes are coloured, and
// whether tables and columns show their comments instead of their names.
struct ViewOptions {
  std::string areas = "adapt"; // "adapt", "original" or "hidden"
  std::string tables = "adapt"; // "adapt" or "original"
  std::string others = "adapt";
  bool comments = false;
};
// Reads the options; keys that are missing or of another type keep their defaults.
ViewOptions viewOptions(const Json& view);

// The colours of one kind of box.
struct Ink {
  Rgba fill;   // the body
  Rgba band;   // the title band (tables, views, classes) or the folded corner (notes)
  Rgba stroke; // the border
  Rgba text;   // names
  Rgba muted;  // types, descriptions and other secondary text
  // The shape's own format (Format.h), where it has one; otherwise each kind draws as designed.
  bool ownFill = false;
  bool ownLine = false;
  bool ownFont = false;
  double weight = -1;  // the outline's width (0 the thinnest); below 0: the kind's own
  int style = -1;      // dash style (format::lineStyles()); -1: the kind's own
  double nameSize = 0; // the name's size; 0: the kind's own
  int bold = -1;       // the name bold (1) or not (0); -1: the kind's own
  bool italic = false;
};

// The ink with the shape's own format over it: fill (with its see-through), line and font.
Ink formatted(Ink ink, const Json& shape);
// Text on a fill of the user's own: the scheme's text while it reads (contrast 3:1), else the
// dark or the light scheme's text, whichever reads better; a font colour of the user's own stays.
// Dark mode's light names on a pale fill were unreadable.
Ink onOwnFill(Ink ink);

enum class Look {
  Table,
  View,
  Note,
  Class,
  Person,
  System,
  Container,
  Component,
  External,
  Area,
  Figure, // a figure of the notations (Notation.h) or a free drawing
  Other,
};

// What each group of shapes follows: tables and views follow "tables", areas "areas", the rest
// "others".
enum class Group { Tables, Areas, Others };
Group groupOf(Look look);

class Palette {
public:
  Palette(bool dark, const ViewOptions& view);

  bool dark() const { return dark_; }
  Rgba paper() const;
  Rgba text() const;    // captions and labels outside boxes
  Rgba line() const;    // relationship lines and their ends
  Rgba pkMark() const;  // the key mark of primary-key columns
  Rgba fkMark() const;  // the mark of foreign-key columns
  Rgba added() const;   // comparison marks
  Rgba changed() const;
  Rgba removed() const;

  // The colours of a box of the kind. `own` is the shape's own colour, when it has one: it takes
  // the place of the band (boxes with a band) or of the body.
  Ink ink(Look look, const Rgba* own = nullptr) const;
  // The ink with the shape's own format over it (formatted()); where the dark appearance tones the
  // kind down, the user's colours are toned with it: an own fill is pulled towards the paper like
  // an element's own colour, and an own line or font colour that would not stand out from what
  // lies under it is lifted towards the scheme's text until it does.
  Ink dressed(Look look, Ink ink, const Json& shape) const;
  bool areasHidden() const { return view_.areas == "hidden"; }
  const ViewOptions& view() const { return view_; }

private:
  // The kind's colours as designed, and whether the dark appearance tones them down.
  bool toned(Look look) const;
  bool dark_;
  ViewOptions view_;
};

} // namespace kestrova::scene
