#pragma once
// The scene document as the core writes it, decoded strictly: a value of the wrong JSON type
// anywhere, a missing or null required key, or a fractional clip or owner position fails the
// whole document with SceneDecodeError. Keys the format does not name are ignored; an optional
// key that is absent or null is not given. Numbers are doubles, positions 64-bit integers.
//
// These records are what preparation reads (PreparedScene); nothing outside the renderer needs
// them.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

class SceneDecodeError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct StopDef {
  double offset = 0;
  QString color;
};

struct GradientDef {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  std::vector<StopDef> stops;
};

struct ClipDef {
  double x = 0, y = 0, width = 0, height = 0;
  std::optional<double> rx;
};

struct ShapeDef {
  QString id;
  QString type;
  QString label;
  double x = 0, y = 0, width = 0, height = 0;
  std::optional<bool> connector;
  std::optional<std::vector<double>> ends;
};

// "f" and "s": a colour string, or {"gradient": id}.
struct PaintDef {
  struct Ref {
    QString gradient;
  };
  std::variant<QString, Ref> value;

  const QString* color() const { return std::get_if<QString>(&value); }
  const Ref* ref() const { return std::get_if<Ref>(&value); }
};

// One element of a path segment: the command letter or a number.
using SegValue = std::variant<QString, double>;
using Segment = std::vector<SegValue>;

struct ItemDef {
  QString t;
  std::optional<double> x, y, width, height, rx, ry, cx, cy, r;
  std::optional<std::vector<double>> points;
  std::optional<bool> closed;
  std::optional<std::vector<Segment>> d;
  std::optional<QString> text;
  std::optional<double> size;
  std::optional<bool> bold, italic, strokeFirst;
  std::optional<QString> anchor, baseline;
  std::optional<double> rot;
  std::optional<QString> href;
  std::optional<PaintDef> f, s;
  std::optional<double> w;
  std::optional<std::vector<double>> dash;
  std::optional<std::int64_t> c, o;
};

struct SceneFile {
  QString name;
  std::optional<QString> diagramType;
  std::optional<QString> paper;
  std::vector<double> viewBox; // at least four numbers
  QString font;
  std::vector<std::pair<QString, GradientDef>> gradients; // in the document's member order
  std::vector<ClipDef> clips;
  std::vector<ItemDef> items;
  std::optional<std::vector<ShapeDef>> shapes;
  std::optional<QStringList> hide;
  // A scene the core can later write a change of names its generation and the first item of its
  // captions (drawn after every shape). A change names the generation it changes ("base") and the
  // positions in `shapes` whose items it carries ("changed"); every other shape is drawn as it
  // was in the base.
  std::optional<QString> generation, base;
  std::optional<std::int64_t> captionsFrom;
  std::optional<std::vector<double>> changed;

  // Throws SceneDecodeError, whose message names the offending key. A "viewBox" of fewer than
  // four numbers is refused too: a scene without a box cannot be placed.
  static SceneFile decode(std::string_view json);
};
