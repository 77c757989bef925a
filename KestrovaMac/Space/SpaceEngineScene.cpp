// The scenes of the 3D view: the carousel, the floors of the layer scene, their link lines and
// routes, and the texture keys of their pictures.
#include "Space/SpaceEngine.h"

#include <QLocale>

#include <cmath>

namespace {

const QColor kRouteLit(224, 72, 62);
const QColor kEdge(125, 143, 168);
const QColor kLabelInk(31, 39, 51);
const QColor kPlateEven(79, 174, 124), kPlateOdd(91, 143, 214);
const QString kNormalAccent = QStringLiteral("#4a8fd9"), kLitAccent = QStringLiteral("#d6534f");

// Part of the texture keys. Paper has one word for both themes, so a theme change leaves its keys
// as they are.
QString lookWord(bool glass, bool dark) {
  return glass ? (dark ? QStringLiteral("glass-dark") : QStringLiteral("glass")) : QStringLiteral("paper");
}

QString yes(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

// A whole number, halves away from zero, for keys.
QString whole(double v) { return QString::number(std::llround(v)); }

// The outline of a glass slab's front and back faces, in the slab's own space.
std::shared_ptr<SpaceLineSet> rimOf(float w, float h, float d) {
  static const QColor kGlassEdge(127, 216, 208);
  auto rim = std::make_shared<SpaceLineSet>(SpaceLineSet::Plane::face, kGlassEdge, 0.9f, 1);
  std::vector<SpaceSegment> segments;
  // Two closed loops of four segments each; i + 1 wraps to 0 to close them. Nothing joins the
  // front loop to the back one.
  for (const float z : {d / 2, -d / 2}) {
    const QVector3D c[4] = {{-w / 2, -h / 2, z}, {w / 2, -h / 2, z}, {w / 2, h / 2, z}, {-w / 2, h / 2, z}};
    for (int i = 0; i < 4; ++i) segments.emplace_back(c[i], c[(i + 1) % 4]);
  }
  rim->setSegments(std::move(segments));
  return rim;
}

// Lies face up with its top edge towards −z.
const QQuaternion kFlat(0.7071068f, -0.7071068f, 0, 0);

} // namespace

// One disabled ancestor hides the whole branch, which is how names_ switches every floor label at
// once.
bool SpaceEngine::Node::shown() const {
  for (const Node* n = this; n; n = n->parent)
    if (!n->enabled) return false;
  return true;
}

SpaceEngine::SpaceEngine()
    : sameLines_(std::make_unique<SpaceLineSet>(SpaceLineSet::Plane::face, *Space::linkColor(QStringLiteral("same")), 0.85f, 1)),
      routeLines_(std::make_unique<SpaceLineSet>(SpaceLineSet::Plane::floor, QColor(Qt::black), 0.9f, 1)),
      routeLitLines_(std::make_unique<SpaceLineSet>(SpaceLineSet::Plane::floor, kRouteLit, 0.9f, 1)) {
  // These two roots hold everything a scene adds. clear() leaves them in place, so their pointers
  // stay good for the engine's life.
  stage_ = addNode(QStringLiteral("stage"), nullptr);
  names_ = addNode(QStringLiteral("names"), nullptr);
}

SpaceEngine::~SpaceEngine() = default;

// nodes_ owns the node. The returned pointer survives growth of the vector, since only the
// unique_ptr moves, and ends with removeNode().
SpaceEngine::Node* SpaceEngine::addNode(QString name, Node* parent) {
  auto node = std::make_unique<Node>();
  node->name = std::move(name);
  node->parent = parent;
  nodes_.push_back(std::move(node));
  return nodes_.back().get();
}

// Only nodes without children may go: a child keeps a raw parent pointer that shown() and pick()
// follow. Every pointer to the node held in cards_ or floors_ is dead afterwards.
void SpaceEngine::removeNode(Node* node) {
  std::erase_if(nodes_, [node](const std::unique_ptr<Node>& n) { return n.get() == node; });
}

QColor SpaceEngine::background() const { return dark_ ? QColor(28, 31, 36) : QColor(244, 245, 247); }

void SpaceEngine::setDark(bool value) {
  if (value == dark_) return;
  dark_ = value;
  applyTheme();
}

// The default colour of unlit routes depends on the theme, so the lines must be styled again.
void SpaceEngine::applyTheme() { drawRoutes(); }

// The flag and the node go together: pick() reads namesShown_ to prefer names, while shown() reads
// the node to draw or hit them at all.
void SpaceEngine::setNamesShown(bool value) {
  namesShown_ = value;
  names_->enabled = value;
}

// The pointers are borrowed. The edges belong to floors_ and die in clear(), so ask again for each
// frame.
std::vector<SpaceLineSet*> SpaceEngine::lineSets() {
  std::vector<SpaceLineSet*> out;
  for (auto& [kind, set] : linkSets_) out.push_back(set.get());
  out.push_back(sameLines_.get());
  out.push_back(routeLines_.get());
  out.push_back(routeLitLines_.get());
  for (auto& f : floors_) out.push_back(f->edge.get());
  return out;
}

SpaceLineSet* SpaceEngine::linkSet(const QString& kind) {
  const auto it = linkSets_.find(kind);
  return it == linkSets_.end() ? nullptr : it->second.get();
}

// The pixels per point of this scene's pictures: 3, or 2 or 1 when the scene alone would pass the
// texture budget at the higher density.
double SpaceEngine::densityFor(double points) const {
  // Each pixel weighs 16/3 against the budget: 1,000,000 points weigh 48 million at density 3 and
  // about 21.3 million at 2. Density 1 is taken without a test.
  for (double d : {3.0, 2.0})
    if (points * d * d * 4 * 4 / 3 <= double(textures_.budget())) return d;
  return 1.0;
}

QString SpaceEngine::cardTexture(const QString& key, const Space::Card& card, int rows, const QString& accent,
                                 std::optional<QSizeF> box, double density) {
  if (!cardArt && !cardArtLater) return {};
  // Density is part of the key, so a coarser picture never stands in for a finer one: k stays k at
  // 3 and becomes k|2x at 2.
  const QString full = density == 3 ? key : key + QStringLiteral("|") + QString::number(density) + QStringLiteral("x");
  if (textures_.find(full)) return full;
  // The key goes out before its picture exists, and pictureMade() fills it in later. An answer
  // from inside this call may be refused, because the show methods pin their keys only at the end.
  if (cardArtLater) {
    cardArtLater({full, card, rows, accent, glass, dark_, box, density});
    return full;
  }
  auto image = cardArt(card, rows, accent, box, density);
  if (!image || image->isNull()) return {}; // a blank face, tried again next time
  textures_.put(full, std::move(*image));
  return full;
}

bool SpaceEngine::pictureMade(const QString& key, const QImage& picture) {
  // A picture that arrives after its scene was replaced is no longer pinned and is dropped; false
  // tells the caller so.
  if (picture.isNull() || !textures_.pinned(key)) return false;
  textures_.put(key, picture);
  dirty_ = true;
  return true;
}

// Nodes go first, while cards_ and floors_ still hold the pointers to them. With the lists empty,
// the two calls at the end empty the line sets too, so no line of the old scene stays on screen.
void SpaceEngine::clear() {
  for (auto& [key, card] : cards_) removeNode(card.node);
  cards_.clear();
  for (auto& f : floors_) {
    removeNode(f->plate);
    removeNode(f->label);
  }
  floors_.clear();
  links_.clear();
  routes_.clear();
  drawRoutes();
  updateLinks();
}

void SpaceEngine::showCarousel(const Space::Carousel& carousel, const Space::Cards& cards, bool comments, bool recentre,
                               double now) {
  now_ = now;
  mode_ = Mode::carousel;
  std::map<QString, QVector3D> was;
  // Must run before clear(), which destroys the nodes these positions are read from. The bare id
  // is the key, so cards coming from the layer scene are found again as well.
  for (const auto& [key, card] : cards_) was[card.id] = card.node->position;
  clear();
  // Every card is counted at 275 wide, the width of the largest one (220 * 1.25), so the estimate
  // needs no sizes yet.
  const double density = densityFor(double(carousel.placed.size()) * 275 * 190);
  QSet<QString> used;
  for (const Space::Placed& p : carousel.placed) {
    const auto content = cards.cards.constFind(p.id);
    if (content == cards.cards.constEnd()) continue;
    const QString role = p.role.value_or(QStringLiteral("child"));
    const int columns = int(content->columns.size());
    // With 12 columns and rows = 5 the card shows 5 and is 17 * 5 + 48 = 133 high, or 166.25 as
    // the focus. A limit of 0 still leaves one row when there are columns.
    const int n = cards.rows < columns ? std::max(int(cards.rows), 1) : columns;
    const float s = role == u"focus" ? 1.25f : role == u"grandchild" ? 0.85f : 1.0f;
    const float w = 220 * s, h = float(17 * n + 48) * s;
    const QString accent = Space::css(Space::accent(role).value_or(QColor(0, 122, 255)));
    const QString key = p.id + u'|' + accent + u'|' + lookWord(glass, dark_) + u'|' + yes(comments);
    Node* node = addNode(QStringLiteral("card:") + p.id, stage_);
    node->texture = cardTexture(key, *content, int(cards.rows), accent, std::nullopt, density);
    node->title = content->title;
    used.insert(node->texture);
    node->size = QSizeF(w, h);
    node->glass = glass;
    node->depth = glass ? 20 * s : 0;
    if (glass) node->rim = rimOf(w, h, node->depth);
    // Half extents, as for every box here. Paper has no depth, so it gets a thickness of 2 for the
    // ray to hit.
    node->box = QVector3D(w / 2, h / 2, (glass ? 20 * s : 2) / 2);
    const auto before = was.find(p.id);
    // A card that was already on screen starts from its old place. A new parent comes down from
    // 120 above the centre, other new cards come up from 40 below it.
    const QVector3D from = before != was.end() ? before->second : role == u"parent" ? QVector3D(0, 120, 0) : QVector3D(0, -40, 0);
    node->position = from;
    Card card;
    card.key = card.id = p.id;
    card.node = node;
    card.target = QVector3D(float(p.x), float(p.y), float(p.z));
    card.from = from;
    card.role = role;
    card.size = QSizeF(w, h);
    card.face = glass ? Face::upright : Face::sprite;
    cards_[p.id] = card;
  }
  textures_.pin(used);
  for (const Space::Link& l : carousel.links) links_.push_back({l.kind, l.from, l.to, std::nullopt});
  animStart_ = now;
  dirty_ = true;
  const float r = reachOf(carousel.placed);
  // The camera stays put for modest changes: with reach 1000, anything from about 667 to 1500
  // keeps the pose. reach changes only together with the pose, so slow growth still adds up
  // against the last framed size.
  if (recentre || r > 1.5f * reach || r < reach / 1.5f) {
    reach = r;
    poseAt(carouselView(QVector3D(0, 0.42f, 1)));
  }
}

void SpaceEngine::showLayers(const Space::Layers& layers, const Space::Cards& cards, bool comments,
                             const std::optional<QString>& lit, bool recentre, double now) {
  now_ = now;
  mode_ = Mode::layers;
  // Routes, links and floors are filled again below, so this has to come before them.
  clear();
  QSet<QString> used;
  for (int i = 0; i < int(layers.floors.size()); ++i) {
    const Space::Floor& f = layers.floors[i];
    auto floor = std::make_unique<Floor>();
    floor->y = float(f.y);
    floor->w = float(f.w);
    floor->d = float(f.d);
    floor->diagram = f.diagram;
    floor->name = f.name;
    floor->index = i;
    floor->plate = addNode(QStringLiteral("plate:") + QString::number(i), stage_);
    floor->plate->position = QVector3D(0, floor->y - 2, 0);
    floor->plate->size = QSizeF(f.w, f.d);
    floor->plate->color = i % 2 == 0 ? kPlateEven : kPlateOdd;
    floor->plate->opacity = 0.22f;
    // The plate is translucent; writing depth would cut off things behind it that are drawn later.
    floor->plate->writesDepth = false;
    floor->edge = std::make_unique<SpaceLineSet>(SpaceLineSet::Plane::floor, kEdge, 0.5f, 1);
    const float hw = floor->w / 2, hd = floor->d / 2, ey = floor->y - 2;
    const QVector3D c[4] = {{-hw, ey, -hd}, {hw, ey, -hd}, {hw, ey, hd}, {-hw, ey, hd}};
    floor->edge->setSegments({{c[0], c[1]}, {c[1], c[2]}, {c[2], c[3]}, {c[3], c[0]}});
    const QString text = QString::number(i + 1) + QStringLiteral(". ") + f.name;
    const QString key = QStringLiteral("floor|") + f.diagram + u'|' + QString::number(i);
    QSizeF picture;
    QString texture;
    if (textures_.find(key)) {
      texture = key;
      // Label pictures have 3 pixels per point, so the size in points can be recovered from a
      // stored picture without drawing it again.
      picture = textures_.find(key)->size() / 3.0;
    } else if (labelArt) {
      if (auto made = labelArt(text, kLabelInk)) {
        picture = made->second;
        texture = key;
        textures_.put(key, std::move(made->first));
      }
    }
    used.insert(texture);
    // One point of the label becomes 3 units of the scene. Without a picture the size falls back
    // to that of a 200 x 48 label, so the box below can still be picked.
    floor->labelSize = picture.isEmpty() ? QSizeF(600, 144) : picture * 3;
    floor->label = addNode(QStringLiteral("floor:") + QString::number(i), names_);
    floor->label->texture = texture;
    floor->label->size = floor->labelSize;
    floor->label->box = QVector3D(float(floor->labelSize.width()) / 2, float(floor->labelSize.height()) / 2, 1);
    // The label's left edge lines up with the floor's, 60 above it and 40 beyond its far edge.
    floor->label->position = QVector3D(-hw + float(floor->labelSize.width()) / 2, floor->y + 60, -hd - 40);
    floors_.push_back(std::move(floor));
  }
  double area = 0;
  // The same minimums as for the nodes below, so small cards weigh in at the size they take up.
  // The density must be known before the first card, as all cards share it.
  for (const Space::Placed& p : layers.placed) area += std::max(p.w.value_or(200), 120.0) * std::max(p.h.value_or(120), 48.0);
  const double density = densityFor(area);
  const QString look = lookWord(glass, dark_);
  for (const Space::Placed& p : layers.placed) {
    const auto content = cards.cards.constFind(p.id);
    if (content == cards.cards.constEnd()) continue;
    const double W = p.w.value_or(200), H = p.h.value_or(120);
    const bool isLit = lit && *lit == p.id;
    const QString accent = isLit ? kLitAccent : kNormalAccent;
    // The accent is in the key, so the lit and the normal picture of a card are kept side by side.
    // Sizes are rounded: 200.4 and 200 share one.
    const QString key = p.id + QStringLiteral("|layer|") + whole(W) + u'x' + whole(H) + u'|' + accent + u'|' + look + u'|' + yes(comments);
    const float w = float(std::max(W, 120.0)), h = float(std::max(H, 48.0));
    Node* node = addNode(QStringLiteral("card:") + p.id, stage_);
    node->texture = cardTexture(key, *content, int(cards.rows), accent, QSizeF(W, H), density);
    node->title = content->title;
    used.insert(node->texture);
    node->size = QSizeF(w, h);
    node->glass = glass;
    node->depth = glass ? 12 : 0;
    if (glass) node->rim = rimOf(w, h, node->depth);
    node->orientation = kFlat;
    node->box = QVector3D(w / 2, h / 2, (glass ? 12.0f : 2.0f) / 2);
    // A lying glass slab is 12 thick, so a lift of 7 leaves its underside 1 above p.y. The lit
    // card stands 4 higher than its neighbours.
    const float lift = glass ? 7 : 2, raise = isLit ? 4 : 0;
    node->position = QVector3D(float(p.x), float(p.y) + lift + raise, float(p.z));
    const int layer = int(p.layer.value_or(0));
    Card card;
    // The same id may stand on several floors, so the floor is part of the key, as in a@1. A
    // missing layer counts as 0 here, but card.layer stays empty and applyFloor() then leaves the
    // card alone.
    card.key = p.id + u'@' + QString::number(layer);
    card.id = p.id;
    card.node = node;
    card.target = card.from = node->position;
    card.role = QStringLiteral("child");
    if (p.layer) card.layer = int(*p.layer);
    card.size = QSizeF(w, h);
    card.face = Face::flat;
    // The node was added under the bare id; pick() reads this name, so it must carry the full key.
    node->name = QStringLiteral("card:") + card.key;
    cards_[card.key] = card;
  }
  textures_.pin(used);
  for (const Space::Link& l : layers.links)
    links_.push_back({l.kind, l.from + u'@' + QString::number(l.fromLayer.value_or(0)),
                      l.to + u'@' + QString::number(l.toLayer.value_or(0)),
                      l.fromLayer ? std::optional<int>(int(*l.fromLayer)) : std::nullopt});
  // drawRoutes() takes the heights from floors_ and the highlight from routeLit_, so both must be
  // in place before it runs.
  routes_ = layers.routes;
  routeLit_ = lit;
  drawRoutes();
  animStart_ = 0;
  dirty_ = true;
  names_->enabled = namesShown_;
  if (recentre) poseAt(overview(QVector3D(0.55f, 1.05f, 1.05f)));
}

// Lower indexes lie above: with index 1, floor 0 is hidden, floor 1 is strong and floor 2 is
// faded. Without an index every floor counts as on.
void SpaceEngine::applyFloor(std::optional<int> index) {
  focusLayer_ = index;
  enum class State { on, above, below };
  const auto state = [index](int k) {
    if (!index || k == *index) return State::on;
    return k < *index ? State::above : State::below;
  };
  for (auto& [key, card] : cards_) {
    if (!card.layer) continue;
    const State s = state(*card.layer);
    card.node->enabled = s != State::above;
    card.node->opacity = s == State::below ? 0.3f : 1.0f;
  }
  for (auto& f : floors_) {
    const State s = state(f->index);
    const bool focused = index && f->index == *index;
    // Only the plate of a floor above goes; its edge and label stay faintly visible. floorAhead()
    // skips disabled plates, so flying aims through to the floors that are left.
    f->plate->enabled = s != State::above;
    f->plate->opacity = s == State::below ? 0.1f : focused ? 0.3f : 0.22f;
    f->plate->writesDepth = focused;
    f->edge->style(kEdge, s == State::above ? 0.15f : s == State::below ? 0.25f : focused ? 0.9f : 0.5f);
    f->label->opacity = s == State::above ? 0.45f : s == State::below ? 0.35f : 1.0f;
    // Without a focus, and for the focused floor, the label ignores depth and shows through
    // whatever is in front; the other labels can be covered.
    f->label->readsDepth = index && !focused;
  }
  drawRoutes();
  dirty_ = true;
}

void SpaceEngine::drawRoutes() {
  std::vector<SpaceSegment> normal, litList;
  for (const Space::Route& r : routes_) {
    // A route whose layer fits no floor has no height to lie at and is left out.
    if (r.layer < 0 || r.layer >= std::int64_t(floors_.size())) continue;
    if (focusLayer_ && r.layer != *focusLayer_) continue;
    const float y = floors_[size_t(r.layer)]->y + 3.2f;
    // A route is lit when either of its ends is the lit card; without a lit card all go to the
    // normal list.
    auto& list = routeLit_ && (*routeLit_ == r.from || *routeLit_ == r.to) ? litList : normal;
    // Points with fewer than two numbers are malformed and left out.
    std::vector<QVector2D> pts;
    for (const QList<double>& p : r.points)
      if (p.size() >= 2) pts.emplace_back(float(p[0]), float(p[1]));
    // The end marks below need a neighbour for each end point, so a single point cannot be drawn.
    if (pts.size() < 2) continue;
    // The second number of a route point is z, not height; y comes from the floor.
    const auto lift = [y](QVector2D v) { return QVector3D(v.x(), y, v.y()); };
    for (size_t i = 1; i < pts.size(); ++i) {
      const QVector3D a = lift(pts[i - 1]), b = lift(pts[i]);
      if (r.dashed) {
        const auto dashes = spaceDashes(a, b, 4, 3);
        list.insert(list.end(), dashes.begin(), dashes.end());
      } else {
        list.emplace_back(a, b);
      }
    }
    // Each mark gets its end point and the next point inwards, which gives it the direction of the
    // line there.
    for (const auto& [m0, m1] : spaceEndMarks(r.start, pts.front(), pts[1])) list.emplace_back(lift(m0), lift(m1));
    for (const auto& [m0, m1] : spaceEndMarks(r.end, pts.back(), pts[pts.size() - 2])) list.emplace_back(lift(m0), lift(m1));
  }
  const float opacity = focusLayer_ ? 0.95f : 0.6f;
  // A chosen line colour overrides the theme for normal routes only; lit ones keep their own.
  routeLines_->style(lineColor_.value_or(dark_ ? QColor(213, 216, 222) : QColor(Qt::black)), opacity);
  routeLitLines_->style(kRouteLit, opacity);
  for (SpaceLineSet* set : {routeLines_.get(), routeLitLines_.get()}) {
    set->pixels = lineWidth_;
    set->minWorld = 1.6f * lineWidth_;
  }
  routeLines_->setSegments(std::move(normal));
  routeLitLines_->setSegments(std::move(litList));
}

// Ends are read from the nodes' present positions, so this must run again whenever cards have
// moved.
void SpaceEngine::updateLinks() {
  std::map<QString, std::vector<SpaceSegment>> lists;
  std::vector<SpaceSegment> same;
  for (const LinkLine& l : links_) {
    // Only links that know their floor are filtered; carousel links have none and always pass.
    if (focusLayer_ && l.fromLayer && *l.fromLayer != *focusLayer_) continue;
    const auto a = cards_.find(l.from), b = cards_.find(l.to);
    if (a == cards_.end() || b == cards_.end()) continue;
    const QVector3D p = a->second.node->position, q = b->second.node->position;
    if (l.kind == u"same") {
      const auto dashes = spaceDashes(p, q, 24, 16);
      same.insert(same.end(), dashes.begin(), dashes.end());
      continue;
    }
    // A carousel link takes the role of the card it leads to. One that ends at the focus counts as
    // a parent link, since focus has no line set of its own.
    QString key = l.fromLayer ? QStringLiteral("fk") : b->second.role;
    if (!l.fromLayer && key == u"focus") key = QStringLiteral("parent");
    lists[key].emplace_back(p, q);
  }
  for (const char* kind : {"parent", "child", "grandchild", "fk"}) {
    const QString k = QString::fromLatin1(kind);
    auto& set = linkSets_[k];
    if (!set)
      set = std::make_unique<SpaceLineSet>(SpaceLineSet::Plane::face, *Space::linkColor(k),
                                           mode_ == Mode::carousel ? 0.9f : 0.45f, lineWidth_);
    // lists[k] makes an empty list for a kind without links, so its old lines are cleared as well.
    set->setSegments(std::move(lists[k]));
  }
  sameLines_->setSegments(std::move(same));
}

void SpaceEngine::setLineStyle(float width, std::optional<QColor> color) {
  lineWidth_ = width;
  lineColor_ = color;
  // The width reaches existing sets here, while sets made later take lineWidth_ in updateLinks().
  // The colour concerns routes alone, which drawRoutes() restyles.
  for (auto& [kind, set] : linkSets_) set->pixels = width;
  sameLines_->pixels = width;
  drawRoutes();
}

void SpaceEngine::setGlassOpacity(float value) { glassOpacity_ = value; }
