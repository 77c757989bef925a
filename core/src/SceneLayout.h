#pragma once
// Where everything of a diagram goes before it is drawn: each box grown so that its texts fit,
// what it shows, and each line's route between the edges of its boxes with its caption box.
// Shapes are laid out when first asked for, so a preview lays out only what it shows.
#include "Notation.h"
#include "SceneGeometry.h"
#include "SceneModel.h"
#include "SceneStyle.h"
#include "SceneText.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace kestrova::scene {

// Sizes of the boxes' parts, in scene units.
namespace metric {
inline constexpr double kTitleSize = 13;   // names in title bands
inline constexpr double kBand = 28;        // title band height
inline constexpr double kRow = 20;         // one column of a table
inline constexpr double kColumnSize = 12;  // column names
inline constexpr double kTypeSize = 11;    // column types
inline constexpr double kMarkSize = 9;     // PK / FK marks
inline constexpr double kPad = 8;          // inner padding
inline constexpr double kGap = 18;         // between a column's name and its type
inline constexpr double kLineSize = 11;    // text of descriptions, members and captions
inline constexpr double kLineStep = 15;    // one line of such text
inline constexpr double kNoteSize = 12;
inline constexpr double kNoteStep = 17;
inline constexpr double kFold = 12;        // a note's folded corner
inline constexpr double kHead = 15;        // radius of a person's head
} // namespace metric

// One column row of a table.
struct ColumnRow {
  std::string mark; // "PK", "FK", "PF" or empty
  std::string name;
  std::string type;
  bool key = false;
};

enum class LineLook { ForeignKey, Association, Generalization, Relationship, Styled, Other };

struct Laid {
  const Json* shape = nullptr;
  const Json* element = nullptr; // null when the shape shows no element of the model
  std::string id;
  std::string type;  // the element's kind, or "Shape"
  std::string label; // the element's name (a note's first line)
  bool line = false;
  bool area = false;
  Box frame; // boxes: the drawn frame; lines: the box around the route and caption

  // Boxes.
  Look look = Look::Other;
  bool hasColor = false;
  Rgba color;
  std::string title;
  std::string subtitle;                // a stereotype or "[kind]" line
  std::vector<ColumnRow> rows;         // table columns
  double markWidth = 0;                // the column of PK / FK marks, 0 when no column has one
  std::vector<std::string> first;      // class attributes, descriptions, note text, view query
  std::vector<std::string> second;     // class operations
  std::string picture;                 // image reference of a picture shape
  const notation::ElementKind* kind = nullptr; // the notation's kind of a figure
  std::string draw;                    // a free drawing: "rect", "ellipse", "line", "free", "text"
  std::vector<Pt> path;                // a free drawing's points
  std::vector<std::string> guards;     // a fragment's operands, in order
  bool labelBelow = false;             // the name is drawn under the figure, in `label box`
  Box labelBox;

  // Lines.
  LineLook lineLook = LineLook::Other;
  std::string fromShape, toShape;
  std::vector<Pt> route;
  bool stored = false; // the route follows bend points stored with the line
  bool hasCaption = false;
  Box caption;
  std::vector<std::string> captionLines;
  std::string fromEnd, toEnd; // multiplicities at the two ends ("1", "0..*", ...)
  double fromEndW = 0, toEndW = 0; // their measured widths
  bool dashed = false;
  const notation::ConnectorKind* connector = nullptr; // the notation's kind of a styled line
};

class DiagramLayout {
public:
  DiagramLayout(const SceneModel& model, const std::string& diagramId, TextMetrics& metrics,
                const ViewOptions& view);

  const Json& diagram() const { return *diagram_; }
  const std::string& diagramId() const { return diagramId_; }
  // The diagram's shapes in painting order.
  const std::vector<const Json*>& shapes() const { return shapes_; }
  // The laid-out shape; null when it is not on the diagram or is a line whose ends are missing.
  const Laid* get(const std::string& shapeId);
  const SceneModel& model() const { return model_; }
  TextMetrics& metrics() { return metrics_; }

  // The route a line takes without bend points: upright or level between boxes that face each
  // other (lines between the same two boxes side by side), otherwise from a port on the side of
  // one box to a port on the side of the other, the lines leaving one side spread along it.
  std::vector<Pt> straightRoute(const Laid& line, const Box& from, const Box& to);

private:
  void layBox(Laid& l);
  void layLine(Laid& l);
  void layTable(Laid& l);
  void layView(Laid& l);
  void layNote(Laid& l);
  void layClass(Laid& l);
  void layC4(Laid& l);
  void layArea(Laid& l);
  void layFigure(Laid& l);
  void layOther(Laid& l);
  const std::set<std::string>& foreignKeyColumns();
  // Where a line without bends leaves the box: its port on the side that faces the other end.
  std::optional<Pt> port(const std::string& boxId, const std::string& lineId);
  // Lines of the diagram that end on the shape, in painting order.
  const std::vector<const Json*>& linesAt(const std::string& shapeId);
  // Whether the box is clear of every box of the diagram.
  bool clearOfBoxes(const Box& b);
  void placeCaption(Laid& l, double w, double h);

  const SceneModel& model_;
  std::string diagramId_;
  const Json* diagram_ = nullptr;
  TextMetrics& metrics_;
  ViewOptions view_;
  std::vector<const Json*> shapes_;
  std::unordered_map<std::string, std::unique_ptr<Laid>> laid_;
  std::set<std::string> busy_; // lines being laid, against lines that end on lines
  std::unique_ptr<std::set<std::string>> fkColumns_;
  std::unordered_map<std::string, std::unordered_map<std::string, Pt>> ports_; // by box, then line
  std::unique_ptr<std::unordered_map<std::string, std::vector<const Json*>>> linesByEnd_;
  // Boxes (positions in shapes_) by the cells of a coarse grid over their stored frames, to find
  // those near a caption, and the laid-out boxes by the same positions once looked at.
  std::unique_ptr<std::unordered_map<unsigned long long, std::vector<size_t>>> grid_;
  std::vector<const Laid*> boxes_;
};

bool isLineShape(const Json& shape);
// How a box of the kind looks; `element` is the element the box shows, when it shows one.
Look lookOf(const std::string& type, const Json* element);
// A text field of a record without copying it; empty when it is missing or not text.
const std::string& field(const Json& record, const char* key);
// How many points a line stores.
size_t pointCount(const Json& shape);
// The route of a line on its own between two boxes: through the stored bend points when it has
// them (the ends then leave their boxes towards the first and last bend), otherwise straight:
// upright or level where the boxes face each other, else from edge to edge towards the centres.
// (DiagramLayout::straightRoute also spreads the lines that leave one side of a box.)
std::vector<Pt> routeBetween(const Box& from, const Box& to, const std::vector<Pt>& bends, bool sameShape);
// The stored points of a line ([[x, y], ...]); malformed entries are skipped.
std::vector<Pt> storedPoints(const Json& shape);
// The caption box at `t` (0 to 1) along the route: above a level segment and right of an upright
// one, or (across) below and left.
Box captionAt(const std::vector<Pt>& route, double t, double w, double h, bool across = false);
// Whether a line has one end facing the other: the boxes overlap on one axis by enough to run a
// level or upright line between them.
bool facing(const Box& a, const Box& b);
// The side of the box (0 top, 1 right, 2 bottom, 3 left) through which the ray from its centre to
// p leaves it.
int sideToward(const Box& b, Pt p);

} // namespace kestrova::scene
