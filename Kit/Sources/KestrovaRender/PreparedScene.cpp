/*
 * Turns a decoded scene into a list of items ready to paint, and folds a later change into a scene
 * already held. The constructor takes shapes and clips in file order, then prepares the items,
 * partly on several threads, and closes up those that draw nothing. Items refer to shapes, clips
 * and font faces by position, so these lists must keep their order; merged renumbers the
 * references when it joins two scenes. captionsFrom_ splits the items into shapes first and
 * captions after, and merged rebuilds both sections in the order of the new shape list.
 */
#include "KestrovaRender/PreparedScene.h"

#include "KestrovaRender/Parallel.h"
#include "KestrovaRender/SceneColor.h"
#include "KestrovaRender/SceneDash.h"
#include "KestrovaRender/SceneTypesetter.h"

#include <QFile>
#include <QLinearGradient>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The end points are fractions of the painted item's box; shape() turns them into scene
// coordinates for each item.
struct Gradient {
  double x1, y1, x2, y2;
  QGradientStops stops;
};

// Offsets are kept within 0...1 and in order; a stop at the same offset as the one before it is
// nudged just past it, since a gradient of ours keeps one colour per offset and hard edges would
// otherwise vanish.
QGradientStops gradientStops(const std::vector<StopDef>& defs) {
  QGradientStops stops;
  stops.reserve(qsizetype(defs.size()));
  for (const StopDef& stop : defs) stops.append({std::clamp(stop.offset, 0.0, 1.0), SceneColor::read(stop.color)});
  // A stable sort keeps stops of equal offset in document order, which decides the side of a hard
  // edge each colour falls on.
  std::stable_sort(stops.begin(), stops.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  constexpr double nudge = 1e-6;
  for (qsizetype i = 1; i < stops.size(); ++i) {
    // Offsets 0.5 and 0.5 become 0.5 and 0.500001.
    if (stops[i].first <= stops[i - 1].first) stops[i].first = std::min(1.0, stops[i - 1].first + nudge);
  }
  // The pass above cannot go beyond 1, so two stops at 1 are still equal here; walking back moves
  // the earlier one to 0.999999.
  for (qsizetype i = stops.size() - 1; i > 0; --i) {
    if (stops[i - 1].first >= stops[i].first) stops[i - 1].first = std::max(0.0, stops[i].first - nudge);
  }
  return stops;
}

double num(const std::optional<double>& v) { return v.value_or(0); }

// The numbers after a segment's command; a string in a number's place counts 0.
bool segmentNumbers(const Segment& segment, std::size_t needed, double* out) {
  // Slot 0 holds the command, so an L with its two numbers needs three entries; entries beyond
  // those needed are ignored.
  if (segment.size() < needed + 1) return false;
  for (std::size_t i = 0; i < needed; ++i) {
    const double* n = std::get_if<double>(&segment[i + 1]);
    out[i] = n ? *n : 0;
  }
  return true;
}

// A segment that carries fewer numbers than its command needs is left out, like an unknown one.
void addSegments(QPainterPath& path, const std::vector<Segment>& segments) {
  double n[6];
  for (const Segment& segment : segments) {
    if (segment.empty()) continue;
    const QString* command = std::get_if<QString>(&segment[0]);
    if (!command || command->size() != 1) continue;
    switch (command->at(0).unicode()) {
    case u'M':
      if (segmentNumbers(segment, 2, n)) path.moveTo(n[0], n[1]);
      break;
    case u'L':
      if (segmentNumbers(segment, 2, n)) path.lineTo(n[0], n[1]);
      break;
    case u'Q':
      if (segmentNumbers(segment, 4, n)) path.quadTo(n[0], n[1], n[2], n[3]);
      break;
    case u'C':
      if (segmentNumbers(segment, 6, n)) path.cubicTo(n[0], n[1], n[2], n[3], n[4], n[5]);
      break;
    case u'Z':
      path.closeSubpath();
      break;
    default:
      break;
    }
  }
}

// Quarter ellipses as one cubic each; a scene has thousands of rounded boxes and this is several
// times quicker than arcs. Like an SVG rounded rectangle it starts where the top edge leaves the
// top-left corner and runs clockwise, which is where a dash pattern starts.
void addRoundedRect(QPainterPath& path, const QRectF& r, double rx, double ry) {
  // Control points lie this share of the radius from where a curve starts or ends: 5.52 for a
  // radius of 10. The radii must be at most half the sides, which geometry() sees to.
  constexpr double k = 0.5522847498307936; // 4/3 (sqrt 2 - 1)
  const double cx = rx * k, cy = ry * k;
  const double l = r.left(), t = r.top(), rt = r.right(), b = r.bottom();
  path.moveTo(l + rx, t);
  path.lineTo(rt - rx, t);
  path.cubicTo(rt - rx + cx, t, rt, t + ry - cy, rt, t + ry);
  path.lineTo(rt, b - ry);
  path.cubicTo(rt, b - ry + cy, rt - rx + cx, b, rt - rx, b);
  path.lineTo(l + rx, b);
  path.cubicTo(l + rx - cx, b, l, b - ry + cy, l, b - ry);
  path.lineTo(l, t + ry);
  path.cubicTo(l, t + ry - cy, l + rx - cx, t, l + rx, t);
  path.closeSubpath();
}

// The geometry of the five geometric kinds; none for any other kind or a poly of too few numbers.
std::optional<QPainterPath> geometry(const ItemDef& item) {
  QPainterPath path;
  if (item.t == u"rect") {
    // A negative width or height is turned round: x 10 with width -4 covers 6 to 10.
    const QRectF rect = QRectF(num(item.x), num(item.y), num(item.width), num(item.height)).normalized();
    const double rx = num(item.rx);
    // The one radius is limited on each axis by itself: a box of 100 by 10 with rx 8 gets corners
    // 8 wide and 5 high.
    const double cornerWidth = std::min(rect.width() * 0.5, rx), cornerHeight = std::min(rect.height() * 0.5, rx);
    if (cornerWidth > 0 && cornerHeight > 0) {
      addRoundedRect(path, rect, cornerWidth, cornerHeight);
    } else {
      // Written out: Qt adds nothing for a rectangle without area, which would lose its place.
      path.moveTo(rect.topLeft());
      path.lineTo(rect.topRight());
      path.lineTo(rect.bottomRight());
      path.lineTo(rect.bottomLeft());
      path.closeSubpath();
    }
  } else if (item.t == u"poly") {
    // Four numbers are two points, the least that makes a line.
    if (!item.points || item.points->size() < 4) return std::nullopt;
    const auto& p = *item.points;
    path.moveTo(p[0], p[1]);
    // A last x without its y is dropped: five numbers still give two points.
    for (std::size_t i = 2; i + 1 < p.size(); i += 2) path.lineTo(p[i], p[i + 1]);
    if (item.closed.value_or(false)) path.closeSubpath();
  } else if (item.t == u"path") {
    // Without segments the result is an empty path, not none: the item stays in the list, and
    // shape() places it nowhere.
    if (item.d) addSegments(path, *item.d);
  } else if (item.t == u"circle") {
    const double r = num(item.r);
    path.addEllipse(QRectF(num(item.cx) - r, num(item.cy) - r, 2 * r, 2 * r));
  } else if (item.t == u"ellipse") {
    const double rx = num(item.rx), ry = num(item.ry);
    path.addEllipse(QRectF(num(item.cx) - rx, num(item.cy) - ry, 2 * rx, 2 * ry));
  } else {
    return std::nullopt;
  }
  path.setFillRule(Qt::WindingFill);
  return path;
}

const double infinity = std::numeric_limits<double>::infinity();
// Growing this by a stroke width leaves its corner at infinity, so an item with no points stays
// out of every finite view.
const QRectF nowhere(infinity, infinity, 0, 0);

// Strokes and halos never shrink what an item can touch.
double growth(double width) { return std::max(width, 0.0); }

// Holds what the items share while they are prepared. The gradients are fixed once the constructor
// ends and are only read after that, so prepareOther can be const and run on several threads at
// once; the typesetter changes as text is set, so prepareText must stay on one.
class Preparer {
public:
  Preparer(const SceneFile& file) {
    for (const auto& [id, def] : file.gradients) {
      if (def.stops.empty()) continue; // a gradient of no colours fills nothing
      gradients_.insert(id, {def.x1, def.y1, def.x2, def.y2, gradientStops(def.stops)});
    }
  }

  static bool isText(const ItemDef& item) { return item.t == u"text"; }

  // Text lines share the typesetter: they are set on one thread, in the document's order.
  std::optional<Prepared> prepareText(const ItemDef& item) {
    std::optional<QColor> stroke;
    // Only a plain colour makes a stroke; any other paint here leaves the item without one.
    if (item.s && item.s->color()) stroke = SceneColor::read(*item.s->color());
    return finish(item, text(item, stroke, item.w.value_or(1)));
  }

  // Every other kind depends on nothing but the item and the gradients: any thread may take it.
  std::optional<Prepared> prepareOther(const ItemDef& item) const {
    std::optional<QColor> stroke;
    if (item.s && item.s->color()) stroke = SceneColor::read(*item.s->color());
    const double width = item.w.value_or(1);

    // Stays empty for a kind that geometry() does not know; finish passes that on and the item
    // drops out of the list.
    std::optional<Prepared> out;
    if (item.t == u"image") {
      if (!item.href) return std::nullopt;
      const QRectF frame(num(item.x), num(item.y), num(item.width), num(item.height));
      out = Prepared{PreparedImage{*item.href, frame}, frame, {}, {}};
    } else if (auto path = geometry(item)) {
      out = shape(item, std::move(*path), stroke, width);
    }
    return finish(item, std::move(out));
  }

  // Text runs name their face by position in this list, so it is taken after the last line has
  // been set.
  std::vector<SceneFace> takeFaces() { return typesetter_.takeFaces(); }

private:
  static std::optional<Prepared> finish(const ItemDef& item, std::optional<Prepared> out) {
    if (out) {
      out->t = item.t;
      out->clip = item.c;
      out->owner = item.o;
    }
    return out;
  }

  Prepared shape(const ItemDef& item, QPainterPath path, std::optional<QColor> stroke, double width) const {
    // A path without any point has no box at all; its item meets no visible rectangle.
    const QRectF box = path.elementCount() == 0 ? nowhere : path.boundingRect();
    PreparedShape shape;
    if (item.f) {
      // A fill that is no colour is read as a reference to a gradient; an id that is not found
      // leaves the shape unfilled.
      if (const QString* color = item.f->color()) {
        shape.fill = QBrush(SceneColor::read(*color));
      } else if (const auto hit = gradients_.constFind(item.f->ref()->gradient); hit != gradients_.constEnd()) {
        // On a box with left 20 and width 200, fractions 0 and 1 become 20 and 220.
        QLinearGradient gradient(box.left() + box.width() * hit->x1, box.top() + box.height() * hit->y1,
                                 box.left() + box.width() * hit->x2, box.top() + box.height() * hit->y2);
        gradient.setStops(hit->stops);
        gradient.setSpread(QGradient::PadSpread);
        shape.fill = QBrush(gradient);
      }
    }
    shape.stroke = stroke;
    shape.width = width;
    shape.dash = item.dash;
    // Must come before path is moved into the shape on the line below, which leaves it without its
    // geometry.
    if (stroke) shape.strokePath = item.dash ? SceneDash::apply(path, *item.dash) : path;
    shape.path = std::move(path);
    // The full width is added on each side, although a centred stroke reaches only half of it past
    // a straight edge: width 4 grows the box by 4, not 2. An item without a stroke grows too.
    const double g = growth(width);
    return Prepared{std::move(shape), box.adjusted(-g, -g, g, g), {}, {}};
  }

  // Places one line of text: the typesetter measures it at the font's own size, font.scale brings
  // the measures to scene units, and anchor and baseline then shift the start. Without a text or a
  // size there is no item.
  std::optional<Prepared> text(const ItemDef& item, std::optional<QColor> stroke, double width) {
    if (!item.text || !item.size) return std::nullopt;
    const auto& font = typesetter_.font(*item.size, item.bold.value_or(false), item.italic.value_or(false));
    PreparedText text;
    text.line = typesetter_.line(font, *item.text);
    text.scale = font.scale;
    const double w = text.line->width * font.scale, a = text.line->ascent * font.scale,
                 d = text.line->descent * font.scale;

    const double x = num(item.x), y = num(item.y);
    const QString anchor = item.anchor.value_or(QString());
    // With x 100 and a width of 40, "middle" starts at 80 and "end" at 60; any other anchor starts
    // at 100.
    const double startX = anchor == u"middle" ? x - w * 0.5 : anchor == u"end" ? x - w : x;
    const QString baseline = item.baseline.value_or(QString());
    // The y axis points down, so a larger value lowers the text. With y 50, ascent 8 and descent
    // 2, "central" gives 53 and "hanging" 56.4.
    const double baseY = baseline == u"middle"    ? y + font.xHeight * font.scale * 0.5
                         : baseline == u"central" ? y + (a - d) * 0.5
                         : baseline == u"hanging" ? y + a * 0.8
                                                  : y;

    text.strokeFirst = item.strokeFirst.value_or(false);
    QRectF bounds(startX, baseY - a, w, a + d);
    if (text.strokeFirst) bounds.adjust(-growth(width), -growth(width), growth(width), growth(width));
    const double rot = item.rot.value_or(0);
    if (rot != 0) {
      text.turn = PreparedText::Turn{{x, y}, rot};
      // The last call applies first: the anchor point goes to the origin, the box is turned there
      // and moved back. The result is the upright box around the turned one, so 40 by 10 at 90
      // degrees becomes 10 by 40.
      bounds = QTransform().translate(x, y).rotate(rot).translate(-x, -y).mapRect(bounds);
      // Relative to the anchor point, which is the centre of the turn, as PreparedText asks;
      // bounds stay in scene coordinates.
      text.origin = {startX - x, baseY - y};
    } else {
      text.origin = {startX, baseY};
    }

    if (item.f && item.f->color()) text.fill = SceneColor::read(*item.f->color());
    text.stroke = stroke;
    text.strokeWidth = width;
    // Glyphs are scaled first and moved to the origin after, so the origin itself is not scaled.
    // For turned text the outlines are therefore relative to the centre as well.
    const QTransform place = QTransform::fromTranslate(text.origin.x(), text.origin.y()).scale(font.scale, font.scale);
    if (text.strokeFirst && text.stroke) text.halo = place.map(typesetter_.outline(*text.line));
    if (!text.line->outlines.isEmpty()) text.outlines = place.map(text.line->outlines);
    return Prepared{std::move(text), bounds, {}, {}};
  }

  QHash<QString, Gradient> gradients_;
  SceneTypesetter typesetter_;
};

} // namespace

// The length goes along with the pointer, so the bytes need no closing zero.
PreparedScene PreparedScene::fromJson(QByteArrayView json) {
  return PreparedScene(SceneFile::decode(std::string_view(json.data(), std::size_t(json.size()))));
}

PreparedScene PreparedScene::fromFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw SceneReadError((path + QStringLiteral(": ") + file.errorString()).toStdString());
  const QByteArray bytes = file.readAll();
  // readAll returns whatever it got when reading breaks off, so only this second check tells a cut
  // file from a whole one.
  if (file.error() != QFileDevice::NoError) throw SceneReadError((path + QStringLiteral(": ") + file.errorString()).toStdString());
  return fromJson(bytes);
}

// Fields the file leaves out get defaults: the type "Diagram", opaque white paper and an empty
// generation. With an empty generation, mergesWith refuses each change to this scene.
PreparedScene::PreparedScene(const SceneFile& file)
    : name(file.name), diagramType(file.diagramType.value_or(QStringLiteral("Diagram"))),
      paper(file.paper ? SceneColor::read(*file.paper) : QColor(255, 255, 255, 255)),
      box(file.viewBox[0], file.viewBox[1], file.viewBox[2], file.viewBox[3]), hide(file.hide.value_or(QStringList())),
      generation(file.generation.value_or(QString())) {
  takeShapes(file);

  clips_.reserve(file.clips.size());
  for (const ClipDef& def : file.clips) {
    QPainterPath path;
    const QRectF rect(def.x, def.y, def.width, def.height);
    // A radius beyond half the rectangle is held to half of it.
    if (def.rx && *def.rx > 0) {
      path.addRoundedRect(rect, *def.rx, *def.rx);
    } else {
      path.addRect(rect);
    }
    path.setFillRule(Qt::WindingFill);
    // An item names its clip by position, so each definition adds exactly one path, even one
    // without area.
    clips_.push_back(std::move(path));
  }

  prepareItems(file);
}

// Fills items_, counts, captionsFrom_ and faces_. Threads write only to slots fixed beforehand;
// closing the gaps and counting wait until all parts have ended, so those steps need no locks.
void PreparedScene::prepareItems(const SceneFile& file) {
  Preparer preparer(file);
  const std::size_t count = file.items.size();
  // Every item in its place first, then those that draw nothing closed up: the list is made once.
  items_.resize(count);
  // One char per item rather than vector<bool>, whose neighbours share a byte: threads marking
  // adjacent items would overwrite each other's bits.
  std::vector<char> made(count, 0);
  auto take = [&](std::size_t i, std::optional<Prepared> prepared) {
    if (!prepared) return;
    items_[i] = std::move(*prepared);
    made[i] = 1;
  };
  // Text is set on this thread while the geometry of the other items (dashes above all) is made
  // in parts beside it; a small scene is not worth the threads.
  const int parts = Parallel::parts(int(std::min<std::size_t>(4, 1 + count / 4000)));
  // 10,000 items allow 1 + 2 = 3 parts if the hardware has the threads: part 0 sets the text,
  // parts 1 and 2 take the other items in alternating blocks of 256.
  const std::size_t others = std::size_t(std::max(1, parts - 1));
  Parallel::run(parts, [&](int part) {
    for (std::size_t i = 0; i < count; ++i) {
      const ItemDef& item = file.items[i];
      if (Preparer::isText(item)) {
        // Part 0 runs on the calling thread and walks upwards, which keeps text in document order.
        if (part == 0) take(i, preparer.prepareText(item));
      } else if (parts == 1 || (part > 0 && i / 256 % others == std::size_t(part - 1))) {
        take(i, preparer.prepareOther(item));
      }
    }
  });

  const std::int64_t captions = file.captionsFrom.value_or(-1);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < count; ++i) {
    // The file counts all its items, captionsFrom_ only the kept ones: with captions from 4 and
    // item 1 drawing nothing, it becomes 3. Being set before the made test, it holds even when the
    // first caption itself is dropped.
    if (std::int64_t(i) == captions) captionsFrom_ = qsizetype(kept);
    // Counts items that draw nothing too, as they are part of the document.
    ++counts[file.items[i].t];
    if (!made[i]) continue;
    if (kept != i) items_[kept] = std::move(items_[i]);
    ++kept;
  }
  // A start equal to the item count means a caption section that is there but empty; the loop
  // never reaches that index.
  if (captions == std::int64_t(count)) captionsFrom_ = qsizetype(kept);
  items_.erase(items_.begin() + std::ptrdiff_t(kept), items_.end());
  faces_ = preparer.takeFaces();
}

// Keeps the order of the file, since an item's owner is a position in this list. Ends that are not
// exactly four numbers are left out.
void PreparedScene::takeShapes(const SceneFile& file) {
  if (!file.shapes) return;
  shapes.reserve(file.shapes->size());
  for (const ShapeDef& def : *file.shapes) {
    SceneShape shape{def.id, def.type, def.label, QRectF(def.x, def.y, def.width, def.height),
                     def.connector.value_or(false), std::nullopt};
    if (def.ends && def.ends->size() == 4) {
      const auto& e = *def.ends;
      shape.ends = std::array<double, 4>{e[0], e[1], e[2], e[3]};
    }
    shapes.push_back(std::move(shape));
  }
}

// Tells whether merged can apply the change: it must name this scene's generation as its base and
// carry the changed positions, the shapes and the start of the captions. Each item held must also
// belong to a listed shape, because merged picks items by owner and would have no place for the
// others.
bool PreparedScene::mergesWith(const SceneFile& change) const {
  if (generation.isEmpty() || captionsFrom_ < 0 || !change.base || *change.base != generation) return false;
  if (!change.changed || !change.shapes || !change.captionsFrom) return false;
  return std::all_of(items_.begin(), items_.end(), [&](const Prepared& item) {
    return item.owner && *item.owner >= 0 && std::uint64_t(*item.owner) < shapes.size();
  });
}

namespace {

// The positions of a scene's items by section (shapes, then captions) and owner.
std::vector<std::vector<std::size_t>> runsOf(const std::vector<Prepared>& items, qsizetype captionsFrom,
                                             std::size_t shapes) {
  // With 3 shapes there are 6 lists, and a caption of shape 1 goes to list 1 * 3 + 1 = 4.
  // Positions within a list rise, so items of one shape keep their painting order.
  std::vector<std::vector<std::size_t>> runs(2 * shapes);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto owner = items[i].owner;
    if (!owner || *owner < 0 || std::uint64_t(*owner) >= shapes)
      throw SceneDecodeError("scene.items: an item of a change names no shape of it");
    const std::size_t section = qsizetype(i) >= captionsFrom ? 1 : 0;
    runs[section * shapes + std::size_t(*owner)].push_back(i);
  }
  return runs;
}

} // namespace

// The change lists all shapes of the new scene in order. Shapes named in changed take their items
// from the change; each other shape takes those of the base shape with the same id. The base is
// not altered, and a change that does not fit throws.
PreparedScene PreparedScene::merged(const PreparedScene& base, const SceneFile& change) {
  if (!base.mergesWith(change)) throw SceneDecodeError("scene.base: not a change of the scene held");
  PreparedScene part(change);
  const std::size_t count = part.shapes.size(), before = base.shapes.size();
  std::vector<char> changed(count, 0);
  for (const double at : *change.changed) {
    // Written as a negation so that NaN is refused too; the floor test refuses positions such as
    // 1.5.
    if (!(at >= 0 && at < double(count)) || at != std::floor(at))
      throw SceneDecodeError("scene.changed: expected positions in the shape list");
    changed[std::size_t(at)] = 1;
  }
  QHash<QString, std::size_t> was;
  was.reserve(qsizetype(before));
  for (std::size_t i = 0; i < before; ++i) was.insert(base.shapes[i].id, i);
  const auto oldRuns = runsOf(base.items_, base.captionsFrom_, before);
  const auto newRuns = runsOf(part.items_, part.captionsFrom_, count);

  PreparedScene out;
  out.name = part.name;
  out.diagramType = part.diagramType;
  out.paper = part.paper;
  out.box = part.box;
  out.hide = part.hide;
  // The result carries the change's generation, so the next change can name it as its base.
  out.generation = part.generation;
  out.base = base.generation;
  // The base's clips come first, so its items keep their clip numbers; those of the change move up
  // by the base's count. With 5 base clips, clip 2 of the change becomes 7.
  out.clips_ = base.clips_;
  out.clips_.insert(out.clips_.end(), part.clips_.begin(), part.clips_.end());
  out.faces_ = base.faces_;
  // Maps the change's face numbers to the joined list: a base with faces A, B and a change with B,
  // C give A, B, C and the map 1, 2.
  std::vector<int> faceOf(part.faces_.size());
  for (std::size_t f = 0; f < part.faces_.size(); ++f) {
    const auto same = std::find(out.faces_.begin(), out.faces_.end(), part.faces_[f]);
    // For a new face this is the position it is about to get; it is read before push_back, which
    // may invalidate the iterator.
    faceOf[f] = int(same - out.faces_.begin());
    if (same == out.faces_.end()) out.faces_.push_back(part.faces_[f]);
  }
  const auto clipShift = std::int64_t(base.clips_.size());

  std::vector<char> kept(before, 0);
  std::vector<std::size_t> oldAt(count, 0);
  bool reordered = false;
  std::size_t last = 0;
  for (std::size_t p = 0; p < count; ++p) {
    if (changed[p]) continue;
    const auto hit = was.constFind(part.shapes[p].id);
    if (hit == was.constEnd()) throw SceneDecodeError("scene.changed: a shape left unchanged is not in the scene held");
    // Two positions with the same id would otherwise both paint the one base shape's items.
    if (kept[*hit]) throw SceneDecodeError("scene.shapes: a shape is listed twice");
    // Unchanged shapes should appear in rising base positions; 0, 2, 1 shows that the stacking
    // changed. Added or removed shapes alone do not set this.
    if (*hit < last) reordered = true;
    last = *hit;
    kept[*hit] = 1;
    oldAt[p] = *hit;
  }

  out.items_.reserve(base.items_.size() + part.items_.size());
  // Two passes over the shapes put every caption after every shape item, and captionsFrom_ is the
  // length reached between them.
  for (std::size_t section = 0; section < 2; ++section) {
    if (section == 1) out.captionsFrom_ = qsizetype(out.items_.size());
    for (std::size_t p = 0; p < count; ++p) {
      if (changed[p]) {
        for (const std::size_t i : newRuns[section * count + p]) {
          Prepared item = part.items_[i];
          if (item.clip) *item.clip += clipShift;
          if (auto* text = std::get_if<PreparedText>(&item.kind)) {
            const bool moved = std::any_of(text->line->runs.begin(), text->line->runs.end(),
                                           [&](const SceneLine::Run& r) { return faceOf[std::size_t(r.face)] != r.face; });
            if (moved) {
              // The line is const and shared through its pointer, so new face numbers go into a
              // copy; a line whose numbers stay the same is not copied.
              auto line = std::make_shared<SceneLine>(*text->line);
              for (SceneLine::Run& r : line->runs) r.face = faceOf[std::size_t(r.face)];
              text->line = std::move(line);
            }
          }
          out.changedAreas.push_back(item.bounds);
          out.items_.push_back(std::move(item));
        }
      } else {
        for (const std::size_t i : oldRuns[section * before + oldAt[p]]) {
          Prepared item = base.items_[i];
          // The shape may have moved in the list, so the owner becomes its new position; clip and
          // faces still hold because the base's lists come first.
          item.owner = std::int64_t(p);
          out.items_.push_back(std::move(item));
        }
      }
    }
  }
  // Base shapes that were not carried over are changed or removed, and the area they used to cover
  // needs painting as well. A moved box thus adds both its old and its new place.
  for (const Prepared& item : base.items_)
    if (!kept[std::size_t(*item.owner)]) out.changedAreas.push_back(item.bounds);
  // A new stacking order can alter overlaps between items that did not change themselves, so the
  // areas give way to one covering both scenes.
  if (reordered) out.changedAreas = {out.box.united(base.box)};

  out.shapes = std::move(part.shapes);
  for (const Prepared& item : out.items_) ++out.counts[item.t];
  // Pictures that are still used are carried over; a reference new in this change has no entry in
  // images yet.
  const QSet<QString> refs = out.imageRefs();
  for (auto it = base.images.constBegin(); it != base.images.constEnd(); ++it)
    if (refs.contains(it.key())) out.images.insert(it.key(), it.value());
  return out;
}

QSet<QString> PreparedScene::imageRefs() const {
  QSet<QString> refs;
  for (const Prepared& item : items_) {
    if (const auto* image = std::get_if<PreparedImage>(&item.kind)) refs.insert(image->ref);
  }
  return refs;
}

// Gives the positions that an item's owner is compared with. Unknown ids are passed over, and an
// id held by several shapes yields all their positions.
QSet<qint64> PreparedScene::owners(const QStringList& ids) const {
  QSet<qint64> positions;
  if (ids.isEmpty()) return positions;
  const QSet<QString> wanted(ids.begin(), ids.end());
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    if (wanted.contains(shapes[i].id)) positions.insert(qint64(i));
  }
  return positions;
}
