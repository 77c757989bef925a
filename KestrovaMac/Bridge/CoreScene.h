#pragma once
// The records of the core's drawing answers that are not scenes themselves: the geometry of a
// diagram's lines, the proposals of a line's menu and the palette's tools. Unlike the strict
// records of CoreRecords.h these are read leniently, field by field: a value of another type
// counts as absent and takes its default.
#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace CoreScene {

// One connector's geometry in scene coordinates.
struct Line {
  QList<QPointF> points;
  std::optional<QRectF> caption;

  static Line decode(const nlohmann::json& json);
  bool operator==(const Line&) const = default;
};

// A list of points as the core sends it: [x, y] number lists, left unconverted.
using PointList = QList<QList<double>>;

// The bend proposals for one connector; an absent proposal is an unavailable action.
struct LineMenu {
  std::int64_t bends = 0;
  std::optional<PointList> squareOne;
  std::optional<PointList> squareAll;
  std::optional<PointList> straighten;
  std::optional<PointList> elbow;
  std::optional<PointList> deleteBend;

  // Throws CoreRecord::DecodeError when the answer is not an object.
  static LineMenu decode(const nlohmann::json& json);
  bool operator==(const LineMenu&) const = default;
};

// One palette tool.
struct Tool {
  std::optional<QString> tool; // the id given back to toolHint and pickToolEnd
  QString label;
  QString vp;
  QString mode = QStringLiteral("pick");
  QString group = QStringLiteral("diagram");
  std::optional<QString> edit;
  bool single = false;
  bool area = false;
  QImage icon; // drawn from the icon scene; null when there is none or it does not prepare

  // The tool's identity in lists: its id, or "later:" and its second name.
  QString identity() const { return tool ? *tool : QStringLiteral("later:") + vp; }
  // Every field but the icon; the icon is drawn from the "icon" scene (iconImage).
  static Tool decode(const nlohmann::json& object);
};

// The lines answer: an object of objects, one Line per entry; any other well-formed answer is
// empty. Throws CoreRecord::DecodeError when the text is not JSON or its top level is neither an
// object nor an array.
QMap<QString, Line> decodeLines(const QByteArray& utf8);
// The tools answer: an array of objects, each a Tool with its icon drawn; none for any other top
// level. Throws CoreRecord::DecodeError for text that is not JSON.
std::optional<QList<Tool>> decodeTools(const QByteArray& utf8);
// The 16-point template icon (32 pixels square) of an icon scene; null when it does not prepare.
QImage iconImage(const nlohmann::json& scene);
// A createRequest answer: the array's elements, as parsed; none for an object. Throws
// CoreRecord::DecodeError when the text is not JSON or its top level is neither.
std::optional<std::vector<nlohmann::json>> decodeRequest(const QByteArray& utf8);

// The image references of scene items ("kestrova-file:" followed by the key) that the engine loads
// from the core.
inline constexpr char pictureScheme[] = "kestrova-file:";

} // namespace CoreScene
