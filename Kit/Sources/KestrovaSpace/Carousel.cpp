/*
 * Turns a flat ER diagram scene into a small 3D node tree. build() takes the centre table and its
 * neighbours from graph(), makes a card for each and joins the neighbours to the centre with
 * lines. card() draws its table through picture() and stores the image in the map it is given,
 * leaving only a key in the node's material, so the map has to travel with the tree, as it does in
 * Built.
 */
#include "KestrovaSpace/Carousel.h"

#include "KestrovaRender/PreparedScene.h"
#include "KestrovaRender/Renderer.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <map>

namespace Carousel {

namespace {

constexpr float kPerMetre = 400;

bool isTable(const SceneShape& s) { return s.type == u"DBTable" || s.type == u"DBView"; }

void appendOnce(std::vector<QString>& list, const QString& id) {
  if (std::find(list.begin(), list.end(), id) == list.end()) list.push_back(id);
}

} // namespace

QColor centreColor() { return QColor::fromRgbF(0.2f, 0.45f, 0.95f); }
QColor childColor() { return QColor::fromRgbF(0.18f, 0.62f, 0.36f); }
QColor parentColor() { return QColor::fromRgbF(0.95f, 0.55f, 0.15f); }

std::optional<Graph> graph(const PreparedScene& scene) {
  std::vector<const SceneShape*> tables;
  for (const SceneShape& s : scene.shapes)
    if (isTable(s)) tables.push_back(&s);
  if (tables.empty()) return std::nullopt;
  // Finds the table a line end touches. The 6-point margin catches ends that stop just short of
  // the frame; where grown frames overlap, the earlier table in the scene wins.
  const auto tableAt = [&tables](double x, double y) -> const SceneShape* {
    for (const SceneShape* t : tables)
      if (t->frame.normalized().adjusted(-6, -6, 6, 6).contains(QPointF(x, y))) return t;
    return nullptr;
  };
  std::map<QString, std::vector<QString>> down, up;
  for (const SceneShape& s : scene.shapes) {
    // Lines without both ends (fewer than four numbers) are left out.
    if (s.type != u"DBForeignKey" || !s.ends) continue;
    const auto& e = *s.ends;
    const SceneShape* a = tableAt(e[0], e[1]);
    if (!a) continue;
    const SceneShape* b = tableAt(e[2], e[3]);
    // A key that refers back to its own table would make the table its own neighbour, so it is
    // dropped.
    if (!b || a->id == b->id) continue;
    // Two foreign keys between the same pair count once, so the sizes compared below are numbers
    // of distinct tables. Tables that refer to each other land in both maps, and the one that is
    // not the centre then gets a child card and a parent card.
    appendOnce(down[a->id], b->id);
    appendOnce(up[b->id], a->id);
  }
  const auto count = [&down](const QString& id) {
    const auto it = down.find(id);
    return it == down.end() ? size_t(0) : it->second.size();
  };
  const SceneShape* centre = tables.front();
  // The strict comparison keeps the earliest table on a tie; without foreign keys the first table
  // of the scene is the centre.
  for (const SceneShape* t : tables)
    if (count(t->id) > count(centre->id)) centre = t;
  std::map<QString, const SceneShape*> byId;
  for (const SceneShape* t : tables) byId.emplace(t->id, t); // the first of an id wins
  const auto shapes = [&byId](const std::map<QString, std::vector<QString>>& map, const QString& id) {
    std::vector<SceneShape> out;
    const auto it = map.find(id);
    if (it == map.end()) return out;
    for (const QString& other : it->second)
      if (const auto s = byId.find(other); s != byId.end()) out.push_back(*s->second);
    return out;
  };
  return Graph{*centre, shapes(down, centre->id), shapes(up, centre->id)};
}

std::optional<QImage> picture(const PreparedScene& scene, const QRectF& rect, double scale) {
  const QRectF grown = rect.normalized().adjusted(-2, -2, 2, 2);
  const int w = int(grown.width() * scale), h = int(grown.height() * scale);
  // The size is cut down to whole pixels: a 100 × 50 rectangle at scale 2 grows to 104 × 54 points
  // and gives 208 × 108 pixels.
  if (w <= 0 || h <= 0) return std::nullopt;
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return std::nullopt;
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  // The painter applies the later call to a point first, so the shift is in scene points and the
  // grown corner lands on pixel (0, 0).
  p.scale(scale, scale);
  p.translate(-grown.left(), -grown.top());
  Renderer::draw(scene, p, grown, 1);
  p.end();
  return image;
}

std::unique_ptr<KestrovaSpace::Node> card(const PreparedScene& scene, const SceneShape& table, const QColor& role,
                                          QHash<QString, QImage>& pictures) {
  using namespace KestrovaSpace;
  const QRectF frame = table.frame.normalized();
  const float w = float(frame.width()) / kPerMetre, h = float(frame.height()) / kPerMetre;
  auto node = std::make_unique<Node>();
  node->name = table.id;
  node->mesh = Mesh{MeshKind::quad, QVector3D(w, h, 1)};
  // Two pixels a point. When no picture can be made the card stays in the tree, without a texture.
  if (auto image = picture(scene, frame, 2)) {
    // Ids may repeat in a scene; the key only has to be unique among this carousel's cards.
    const QString key = QStringLiteral("card|%1|%2").arg(pictures.size()).arg(table.id);
    pictures.insert(key, std::move(*image));
    node->material.texture = key;
  }
  Node* rim = node->add(QStringLiteral("frame"));
  // The rim shows 0.01 m on each side. It lies slightly behind the card, so it is sorted as
  // farther away and drawn first; as a child it turns with the billboard.
  rim->mesh = Mesh{MeshKind::quad, QVector3D(w + 0.02f, h + 0.02f, 1)};
  rim->material.color = role;
  rim->position = QVector3D(0, 0, -0.002f);
  node->billboard = true;
  return node;
}

std::unique_ptr<KestrovaSpace::Node> line(QVector3D from, QVector3D to) {
  using namespace KestrovaSpace;
  auto node = std::make_unique<Node>();
  node->name = QStringLiteral("line");
  // The bar's length runs along y, the axis the orientation below has to bring onto the line's
  // direction.
  node->mesh = Mesh{MeshKind::box, QVector3D(0.006f, (to - from).length(), 0.006f)};
  node->material.color = QColor::fromRgbF(0.45f, 0.45f, 0.45f);
  node->position = (from + to) / 2;
  node->orientation = turnUpTo(to - from);
  return node;
}

std::optional<Built> build(const PreparedScene& scene) {
  const auto g = graph(scene);
  if (!g) return std::nullopt;
  Built built;
  built.root = std::make_unique<KestrovaSpace::Node>();
  built.root->name = QStringLiteral("root");
  built.cards = int(g->children.size() + g->parents.size()) + 1;
  built.root->add(card(scene, g->center, centreColor(), built.pictures));
  // The root owns the ring; this pointer is good only as long as the root lives.
  built.ring = built.root->add(QStringLiteral("ring"));
  const int n = int(g->children.size());
  float widest = 0;
  for (const SceneShape& c : g->children) widest = std::max(widest, float(c.frame.normalized().width()) / kPerMetre);
  const float spacing = widest + 0.15f;
  // The circumference has to hold n spacings, so r = n × spacing / 2π, with a floor of 1.4. Ten
  // children 1.2 wide give 10 × 1.35 / 6.283 ≈ 2.15; four of 0.5 would give 0.41 and get 1.4.
  const float r = std::max(spacing * float(n) / 6.283185f, 1.4f);
  for (int i = 0; i < n; ++i) {
    // The first child stands at +z, in front of the centre; of four, the second is at +x.
    const float a = float(i) / float(n) * 2 * 3.1415925f;
    const QVector3D at(r * std::sin(a), -0.35f, r * std::cos(a));
    auto child = card(scene, g->children[size_t(i)], childColor(), built.pictures);
    child->position = at;
    built.ring->add(std::move(child));
    built.ring->add(line(QVector3D(), at));
  }
  const int k = int(g->parents.size());
  for (int j = 0; j < k; ++j) {
    // The row is centred on x = 0: three parents stand at -0.9, 0 and 0.9, two at -0.45 and 0.45.
    const QVector3D at((float(k - 1) * -0.5f + float(j)) * 0.9f, 1.1f, 0);
    auto parent = card(scene, g->parents[size_t(j)], parentColor(), built.pictures);
    parent->position = at;
    built.root->add(std::move(parent));
    built.root->add(line(QVector3D(), at));
  }
  return built;
}

} // namespace Carousel
