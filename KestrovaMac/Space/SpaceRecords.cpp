/*
 * Turns parsed JSON into the view's plain records and converts colours to and from text. Each
 * record's decode first checks that it was given an object, then reads the fields by key, and
 * nested records go through the same decode functions. The first misfit throws DecodeError up
 * through all levels, so a caller gets a complete record or none; decodeAnswer turns that throw
 * into an empty optional. Several records are built by position in braces, so the order of their
 * fields in the struct and in decode must stay the same.
 */
#include "Space/SpaceRecords.h"

#include <QTextBoundaryFinder>

#include <cmath>

namespace Space {
namespace {

namespace F = CoreRecord::Field;

// Whole numbers pass as well and are widened to double; a number written as a string throws.
double number(const Json& o, const char* key) {
  const Json& v = F::required(o, key);
  if (!v.is_number()) throw DecodeError(std::string("not a number: ") + key);
  return v.get<double>();
}

// Only absence gives none: a value of the wrong type throws instead of passing for a missing one.
std::optional<double> optionalNumber(const Json& o, const char* key) {
  const Json* v = F::find(o, key);
  if (!v) return std::nullopt;
  if (!v->is_number()) throw DecodeError(std::string("not a number: ") + key);
  return v->get<double>();
}

// Keeps the order of the array. One bad item throws out of the loop, so a shortened list is never
// returned.
template <class T>
QList<T> listOf(const Json& o, const char* key) {
  QList<T> out;
  for (const Json& item : F::array(o, key)) out.push_back(T::decode(item));
  return out;
}

// Counts user-perceived characters, as the hex colour rule does.
int graphemes(const QString& text) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  // The finder starts at position 0 and each step lands on the end of one character, so empty text
  // counts 0.
  int n = 0;
  while (finder.toNextBoundary() != -1) ++n;
  return n;
}

} // namespace

Start Start::decode(const Json& json) {
  const Json& o = F::object(json, "Space.Start");
  // All three fields are set from the answer, so the struct's default depth of 2 holds only for a
  // Start that was not decoded.
  return {F::optionalText(o, "focus"), F::integer(o, "depth"), F::integer(o, "tables")};
}

QString Table::label() const { return comment.isEmpty() ? name : name + QStringLiteral(" — ") + comment; }

Table Table::decode(const Json& json) {
  const Json& o = F::object(json, "Space.Table");
  return {F::text(o, "id"), F::text(o, "name"), F::text(o, "comment")};
}

// The answer here is a bare array with no record around it. decodeAnswer needs a T::decode, which
// QList lacks, so whoever calls this handles the throw.
QList<Table> decodeTables(const Json& json) {
  if (!json.is_array()) throw DecodeError("Space.Table list is not an array");
  QList<Table> out;
  for (const Json& t : json) out.push_back(Table::decode(t));
  return out;
}

Column Column::decode(const Json& json) {
  const Json& o = F::object(json, "Space.Column");
  return {F::text(o, "label"), F::text(o, "type"), F::boolean(o, "pk"), F::boolean(o, "fk")};
}

Card Card::decode(const Json& json) {
  const Json& o = F::object(json, "Space.Card");
  Card c;
  c.name = F::text(o, "name");
  c.title = F::text(o, "title");
  c.sub = F::text(o, "sub");
  c.view = F::boolean(o, "view");
  c.columns = listOf<Column>(o, "columns");
  c.w = number(o, "w");
  c.h = number(o, "h");
  c.tip = F::text(o, "tip");
  return c;
}

Cards Cards::decode(const Json& json) {
  const Json& o = F::object(json, "Space.Cards");
  Cards c;
  c.rows = F::integer(o, "rows");
  const Json& cards = F::required(o, "cards");
  if (!cards.is_object()) throw DecodeError("Space.Cards.cards is not an object");
  // Explicit iterators are used because the key is needed along with the value. The result is a
  // hash, so the order of the cards in the answer is lost.
  for (auto it = cards.begin(); it != cards.end(); ++it) c.cards.insert(QString::fromStdString(it.key()), Card::decode(it.value()));
  return c;
}

Placed Placed::decode(const Json& json) {
  const Json& o = F::object(json, "Space.Placed");
  Placed p;
  p.id = F::text(o, "id");
  p.x = number(o, "x");
  p.y = number(o, "y");
  p.z = number(o, "z");
  p.role = F::optionalText(o, "role");
  p.layer = F::optionalInteger(o, "layer");
  // Left unset when absent, so that a missing size stays distinct from a size of 0.
  p.w = optionalNumber(o, "w");
  p.h = optionalNumber(o, "h");
  return p;
}

Link Link::decode(const Json& json) {
  const Json& o = F::object(json, "Space.Link");
  // from, to and kind are all text, so swapping two of them here would still compile.
  return {F::text(o, "from"), F::text(o, "to"), F::text(o, "kind"), F::optionalInteger(o, "fromLayer"),
          F::optionalInteger(o, "toLayer")};
}

Carousel Carousel::decode(const Json& json) {
  const Json& o = F::object(json, "Space.Carousel");
  return {listOf<Placed>(o, "placed"), listOf<Link>(o, "links")};
}

Floor Floor::decode(const Json& json) {
  const Json& o = F::object(json, "Space.Floor");
  return {F::text(o, "diagram"), F::text(o, "name"), number(o, "y"), number(o, "w"), number(o, "d")};
}

Route Route::decode(const Json& json) {
  const Json& o = F::object(json, "Space.Route");
  Route r;
  r.layer = F::integer(o, "layer");
  r.fk = F::text(o, "fk");
  r.from = F::text(o, "from");
  r.to = F::text(o, "to");
  // Checks that every point is an array of numbers, but not how many it holds; points keep the
  // count they came with.
  for (const Json& point : F::array(o, "points")) {
    if (!point.is_array()) throw DecodeError("Space.Route point is not an array");
    QList<double> xy;
    for (const Json& v : point) {
      if (!v.is_number()) throw DecodeError("Space.Route point holds a non-number");
      xy.push_back(v.get<double>());
    }
    r.points.push_back(xy);
  }
  r.dashed = F::boolean(o, "dashed");
  r.start = F::text(o, "start");
  r.end = F::text(o, "end");
  return r;
}

Layers Layers::decode(const Json& json) {
  const Json& o = F::object(json, "Space.Layers");
  return {listOf<Floor>(o, "floors"), listOf<Placed>(o, "placed"), listOf<Link>(o, "links"), listOf<Route>(o, "routes")};
}

ShapeRef ShapeRef::decode(const Json& json) {
  const Json& o = F::object(json, "Space.ShapeRef");
  return {F::text(o, "diagram"), F::text(o, "shape")};
}

// The table is built once, on the first call, and the match is case-sensitive. No default is
// chosen here: the caller picks its own for an unknown role, as the stage's painter does.
std::optional<QColor> accent(const QString& role) {
  static const QHash<QString, QColor> table = {{QStringLiteral("focus"), QColor(47, 111, 222)},
                                               {QStringLiteral("child"), QColor(63, 164, 90)},
                                               {QStringLiteral("grandchild"), QColor(194, 69, 156)},
                                               {QStringLiteral("parent"), QColor(224, 138, 44)}};
  const auto it = table.find(role);
  return it == table.end() ? std::nullopt : std::optional<QColor>(*it);
}

std::optional<QColor> linkColor(const QString& kind) {
  // parent, child and grandchild repeat the values of the accent table, so a link has the colour
  // of the card role of the same name; change both together.
  static const QHash<QString, QColor> table = {{QStringLiteral("parent"), QColor(224, 138, 44)},
                                               {QStringLiteral("child"), QColor(63, 164, 90)},
                                               {QStringLiteral("grandchild"), QColor(194, 69, 156)},
                                               {QStringLiteral("fk"), QColor(74, 143, 217)},
                                               {QStringLiteral("same"), QColor(226, 178, 60)}};
  const auto it = table.find(kind);
  return it == table.end() ? std::nullopt : std::optional<QColor>(*it);
}

std::optional<QColor> cssColor(const QString& text) {
  // Seven characters are the # and six digits. Counting whole characters alone would let other
  // scripts through, hence the test of each digit below.
  if (graphemes(text) != 7 || !text.startsWith(QLatin1Char('#'))) return std::nullopt;
  const QString digits = text.mid(1);
  // toUInt would also take a leading sign, as in "#+12345", so only hex digits may reach it.
  for (const QChar c : digits)
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) return std::nullopt;
  bool ok = false;
  const uint v = digits.toUInt(&ok, 16);
  if (!ok) return std::nullopt;
  // Red is the top byte: "#2f6fde" gives 47, 111, 222.
  return QColor(int((v >> 16) & 0xff), int((v >> 8) & 0xff), int(v & 0xff));
}

// Converts to RGB first, since the colour may be held in another model. Alpha is dropped, so a
// translucent colour comes back opaque from cssColor. The focus accent (47, 111, 222) gives
// "#2f6fde".
QString css(const QColor& color) {
  const QColor c = color.toRgb();
  const auto part = [](float f) { return std::clamp(int(std::lround(double(f) * 255.0)), 0, 255); };
  return QString::asprintf("#%02x%02x%02x", part(c.redF()), part(c.greenF()), part(c.blueF()));
}

} // namespace Space
