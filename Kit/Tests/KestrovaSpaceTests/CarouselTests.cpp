// The table carousel read out of a prepared scene: the centre, its children and parents, the
// ring's radius and the parents' row, and the scene graph's rules (shown, ray against a box).
#include "KestrovaSpace/Carousel.h"

#include "KestrovaRender/PreparedScene.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Table {
  const char* id;
  double x, y, w, h;
};
struct Line {
  double x1, y1, x2, y2;
};

// A scene of tables (DBTable shapes) and foreign keys (DBForeignKey connectors with their ends).
PreparedScene sceneOf(const std::vector<Table>& tables, const std::vector<Line>& lines, const char* type = "DBTable") {
  QString shapes;
  for (const Table& t : tables)
    shapes += QStringLiteral(R"({"id": "%1", "type": "%2", "label": "%1", "x": %3, "y": %4, "width": %5, "height": %6},)")
                  .arg(QLatin1String(t.id), QLatin1String(type))
                  .arg(t.x)
                  .arg(t.y)
                  .arg(t.w)
                  .arg(t.h);
  int n = 0;
  for (const Line& l : lines)
    shapes += QStringLiteral(R"({"id": "fk%1", "type": "DBForeignKey", "label": "", "x": 0, "y": 0, "width": 0, "height": 0, "connector": true, "ends": [%2, %3, %4, %5]},)")
                  .arg(n++)
                  .arg(l.x1)
                  .arg(l.y1)
                  .arg(l.x2)
                  .arg(l.y2);
  shapes.chop(1);
  const QString json = QStringLiteral(R"({"name": "t", "viewBox": [0, 0, 4000, 3000], "font": "", "gradients": {}, "clips": [], "items": [], "shapes": [%1]})").arg(shapes);
  return PreparedScene::fromJson(json.toUtf8());
}

std::vector<QString> ids(const std::vector<SceneShape>& shapes) {
  std::vector<QString> out;
  for (const auto& s : shapes) out.push_back(s.id);
  return out;
}

} // namespace

TEST(CarouselGraph, PicksTheMostReferencingTableAndItsRelatives) {
  // a → b, a → c (twice), d → a, a → a; b → c.
  const auto scene = sceneOf({{"a", 0, 0, 100, 50}, {"b", 200, 0, 100, 50}, {"c", 400, 0, 100, 50}, {"d", 600, 0, 100, 50}},
                             {{50, 25, 250, 25}, {50, 25, 450, 25}, {20, 20, 480, 30}, {650, 25, 50, 25}, {10, 10, 90, 40}, {250, 25, 450, 25}});
  const auto g = Carousel::graph(scene);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->center.id, "a");
  EXPECT_EQ(ids(g->children), (std::vector<QString>{"b", "c"}));
  EXPECT_EQ(ids(g->parents), (std::vector<QString>{"d"}));
}

TEST(CarouselGraph, EndsWithinSixPointsCountAndTheEarlierTableWinsTies) {
  // An end 6 points outside b still lies on b; 7 outside lies on nothing.
  const auto scene = sceneOf({{"a", 0, 0, 100, 50}, {"b", 200, 0, 100, 50}, {"c", 400, 0, 100, 50}},
                             {{50, 25, 194, 25}, {450, 25, 50, 57}});
  const auto g = Carousel::graph(scene);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->center.id, "a");
  EXPECT_EQ(ids(g->children), (std::vector<QString>{"b"}));
  EXPECT_TRUE(g->parents.empty());
  // No foreign keys: the first table.
  EXPECT_EQ(Carousel::graph(sceneOf({{"x", 0, 0, 10, 10}, {"y", 50, 0, 10, 10}}, {}))->center.id, "x");
  // No tables at all: nothing to build.
  EXPECT_FALSE(Carousel::graph(sceneOf({{"n", 0, 0, 10, 10}}, {}, "Note")));
  EXPECT_FALSE(Carousel::build(sceneOf({{"n", 0, 0, 10, 10}}, {}, "Note")));
}

TEST(CarouselBuild, TheRingKeepsItsSmallestRadiusAndParentsStandInARow) {
  const struct {
    int children;
    double width;
    float radius;
  } cases[] = {{1, 220, 1.4f}, {12, 220, 1.4f}, {16, 220, 1.7825354f}, {20, 300, 2.8647890f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.children);
    std::vector<Table> tables = {{"centre", 0, 0, 220, 100}, {"p1", 0, 2000, 220, 100}, {"p2", 300, 2000, 220, 100}};
    std::vector<Line> lines = {{10, 2010, 10, 10}, {310, 2010, 20, 20}};
    static std::vector<std::string> names;
    names.clear();
    for (int i = 0; i < c.children; ++i) names.push_back("k" + std::to_string(i));
    for (int i = 0; i < c.children; ++i) {
      tables.push_back({names[size_t(i)].c_str(), 1000.0 + 400 * i, 0, c.width, 80});
      lines.push_back({50, 50, 1000.0 + 400 * i + 10, 10});
    }
    const auto built = Carousel::build(sceneOf(tables, lines));
    ASSERT_TRUE(built);
    EXPECT_EQ(built->cards, c.children + 3);
    // The ring holds a card and a line for each child; the first stands straight in front.
    ASSERT_EQ(built->ring->children.size(), size_t(2 * c.children));
    const QVector3D first = built->ring->children[0]->position;
    EXPECT_NEAR(first.x(), 0, 1e-5);
    EXPECT_NEAR(first.y(), -0.35f, 1e-6);
    EXPECT_NEAR(first.z(), c.radius, 1e-4);
    EXPECT_TRUE(built->ring->children[0]->billboard);
    // Root: centre card, ring, then each parent card and its line.
    ASSERT_EQ(built->root->children.size(), 6u);
    EXPECT_NEAR(built->root->children[2]->position.x(), -0.45f, 1e-6);
    EXPECT_NEAR(built->root->children[4]->position.x(), 0.45f, 1e-6);
    EXPECT_NEAR(built->root->children[4]->position.y(), 1.1f, 1e-6);
    // Every card carries its picture, at twice the scene's resolution with a 2-point margin.
    const QString key = built->root->children[0]->material.texture;
    ASSERT_TRUE(built->pictures.contains(key));
    EXPECT_EQ(built->pictures.value(key).size(), QSize(448, 208));
  }
}

TEST(SpaceNode, AHiddenAncestorHidesItsNodesAndRaysMeetBoxes) {
  KestrovaSpace::Node root;
  KestrovaSpace::Node* mid = root.add(QStringLiteral("mid"));
  KestrovaSpace::Node* leaf = mid->add(QStringLiteral("leaf"));
  EXPECT_TRUE(leaf->shown());
  mid->enabled = false;
  EXPECT_FALSE(leaf->shown());
  const QVector3D half(1, 1, 1);
  EXPECT_FLOAT_EQ(*KestrovaSpace::rayBox(QVector3D(0, 0, 10), QVector3D(0, 0, -1), half), 9);
  EXPECT_FALSE(KestrovaSpace::rayBox(QVector3D(0, 3, 10), QVector3D(0, 0, -1), half));
  EXPECT_FALSE(KestrovaSpace::rayBox(QVector3D(0, 0, 10), QVector3D(0, 0, 1), half)); // behind
  EXPECT_FLOAT_EQ(*KestrovaSpace::rayBox(QVector3D(0, 0, 0), QVector3D(0, 0, 1), half), 0); // inside
  const QVector3D up = KestrovaSpace::turnUpTo(QVector3D(1, 0, 0)).rotatedVector(QVector3D(0, 1, 0));
  EXPECT_NEAR(up.x(), 1, 1e-6);
}

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
