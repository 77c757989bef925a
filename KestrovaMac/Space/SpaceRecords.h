#pragma once
// The answers of the core's "space" group, decoded strictly (a missing, null or mistyped required
// field fails the whole answer; optional fields missing or null are none; other keys are
// ignored), and the two colour tables of the 3D view: card accents by role, links by kind.
#include "Bridge/CoreRecords.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace Space {

using DecodeError = CoreRecord::DecodeError;
using Json = nlohmann::json;

struct Start {
  std::optional<QString> focus;
  std::int64_t depth = 2;
  std::int64_t tables = 0;
  static Start decode(const Json& json);
};

struct Table {
  QString id, name, comment;
  // The name, or "name — comment" when a comment is given.
  QString label() const;
  static Table decode(const Json& json);
  bool operator==(const Table&) const = default;
};
QList<Table> decodeTables(const Json& json);

struct Column {
  QString label, type;
  bool pk = false, fk = false;
  static Column decode(const Json& json);
};

struct Card {
  QString name, title, sub;
  bool view = false;
  QList<Column> columns;
  double w = 0, h = 0;
  QString tip;
  static Card decode(const Json& json);
};

struct Cards {
  std::int64_t rows = 0;
  QHash<QString, Card> cards;
  static Cards decode(const Json& json);
};

struct Placed {
  QString id;
  double x = 0, y = 0, z = 0;
  std::optional<QString> role;
  std::optional<std::int64_t> layer;
  std::optional<double> w, h;
  static Placed decode(const Json& json);
};

struct Link {
  QString from, to, kind;
  std::optional<std::int64_t> fromLayer, toLayer;
  static Link decode(const Json& json);
};

struct Carousel {
  QList<Placed> placed;
  QList<Link> links;
  static Carousel decode(const Json& json);
};

struct Floor {
  QString diagram, name;
  double y = 0, w = 0, d = 0;
  static Floor decode(const Json& json);
  bool operator==(const Floor&) const = default;
};

struct Route {
  std::int64_t layer = 0;
  QString fk, from, to;
  QList<QList<double>> points;
  bool dashed = false;
  QString start, end;
  static Route decode(const Json& json);
};

struct Layers {
  QList<Floor> floors;
  QList<Placed> placed;
  QList<Link> links;
  QList<Route> routes;
  static Layers decode(const Json& json);
};

struct ShapeRef {
  QString diagram, shape;
  static ShapeRef decode(const Json& json);
};

// Decodes an answer's text as T; none for text that is not JSON or does not fit.
template <class T>
std::optional<T> decodeAnswer(const std::optional<QByteArray>& text) {
  if (!text) return std::nullopt;
  try {
    return T::decode(CoreRecord::parse(*text));
  } catch (const DecodeError&) {
    return std::nullopt;
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

// Card accents by role ("focus", "parent", "child", "grandchild") and link colours by kind
// ("parent", "child", "grandchild", "fk", "same"); a key not in a table gives none.
std::optional<QColor> accent(const QString& role);
std::optional<QColor> linkColor(const QString& kind);

// "#rrggbb" (either case) as a colour; none for anything else.
std::optional<QColor> cssColor(const QString& text);
// A colour as "#rrggbb" in lower case, each component rounded and clamped to 0–255.
QString css(const QColor& color);

} // namespace Space
