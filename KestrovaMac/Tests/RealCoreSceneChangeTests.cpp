// A diagram redrawn after an edit as a change of the scene shown: the core writes only the shapes
// whose drawing changed, the app merges them into the scene it holds and a canvas that takes over
// the drawn layer paints only where the two differ. After every kind of edit the result must draw
// exactly as a whole new scene does.
#include "RealCoreSupport.h"

#include "Canvas/DiagramCanvas.h"

#include "KestrovaRender/PreparedScene.h"
#include "KestrovaRender/Renderer.h"

#include <QImage>
#include <QPainter>

using namespace CoreTest;
using namespace RealCore;

namespace {

std::string s(const QString& text) { return text.toStdString(); }
nlohmann::json list(std::initializer_list<nlohmann::json> items) {
  nlohmann::json out = nlohmann::json::array();
  for (const auto& item : items) out.push_back(item);
  return out;
}

// The scene drawn on its paper at twice its size, as pictures are made.
QImage picture(const PreparedScene& scene) {
  QImage image((scene.box.size() * 2).toSize(), QImage::Format_ARGB32_Premultiplied);
  image.fill(scene.paper);
  QPainter p(&image);
  p.scale(2, 2);
  p.translate(-scene.box.topLeft());
  Renderer::draw(scene, p, scene.box, 1);
  return image;
}

QImage painted(DiagramCanvas& canvas) {
  QImage image(canvas.size(), QImage::Format_ARGB32_Premultiplied);
  canvas.render(&image);
  return image;
}

// The sample project with the native executor as its server; the table customer and its diagram.
class RealCoreSceneChanges : public SampleOpen {
protected:
  void SetUp() override {
    SampleOpen::SetUp();
    if (HasFatalFailure()) return;
    server_ = std::make_unique<kestrova::EditServer>(read(sampleFile()));
    member_ = std::make_unique<Member>(engine(), *server_);
    const auto customer = element(engine(), QStringLiteral("customer"), QStringLiteral("DBTable"));
    ASSERT_TRUE(customer && customer->first);
    customer_ = customer->id;
    diagram_ = customer->first->diagramId;
    shape_ = customer->first->shapeId;
  }

  std::shared_ptr<const PreparedScene> scene(std::shared_ptr<const PreparedScene> base = nullptr) {
    auto drawn = need(wait(engine_->scene(diagram_, false, {}, std::move(base))), "scene");
    return drawn ? *drawn : nullptr;
  }

  std::unique_ptr<kestrova::EditServer> server_;
  std::unique_ptr<Member> member_;
  QString customer_, diagram_, shape_;
};

TEST_F(RealCoreSceneChanges, EveryEditRedrawnAsAChangeDrawsAsAWholeScene) {
  auto held = scene();
  ASSERT_TRUE(held);
  ASSERT_FALSE(held->generation.isEmpty());
  // Nothing changed: a change of nothing, the same drawing.
  const auto same = scene(held);
  ASSERT_TRUE(same);
  EXPECT_EQ(same->base, held->generation);
  EXPECT_EQ(same->generation, held->generation);
  EXPECT_TRUE(same->changedAreas.empty());
  held = same;

  // A table away from the edges of the drawing, so that a small move keeps the box and the canvas
  // repaints in place; another one to delete.
  QString inner, other;
  for (const SceneShape& shape : held->shapes) {
    if (shape.isConnector || shape.id == shape_) continue;
    if (held->box.adjusted(80, 80, -80, -80).contains(shape.frame.normalized())) inner = shape.id;
    else if (other.isEmpty()) other = shape.id;
  }
  ASSERT_FALSE(inner.isEmpty());
  ASSERT_FALSE(other.isEmpty());

  DiagramCanvas first(held);
  first.resize(900, 700);
  first.fit();
  painted(first);
  std::unique_ptr<DiagramCanvas> canvas;
  DiagramCanvas* shown = &first;

  struct Case {
    const char* name;
    std::function<bool()> edit;
    bool keepsBox;
  };
  const std::vector<Case> cases = {
      {"move", [&] { return bool(member_->edit(QStringLiteral("move"), {s(diagram_), list({s(inner)}), list({12, 8})})); },
       true},
      {"rename", [&] { return bool(member_->edit(QStringLiteral("renameNode"), {s(customer_), "client"})); }, false},
      {"delete", [&] { return bool(member_->edit(QStringLiteral("removeViews"), {s(diagram_), list({s(other)})})); },
       false},
      {"add", [&] { return bool(member_->edit(QStringLiteral("addTable"), {s(diagram_), list({300, 260})})); }, false},
      {"undo", [&] { return bool(member_->step(false)); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.edit());
    const auto changed = scene(held);
    const auto whole = scene();
    ASSERT_TRUE(changed && whole);
    EXPECT_EQ(changed->base, held->generation) << "written whole, not as a change";
    EXPECT_FALSE(changed->changedAreas.empty());
    EXPECT_EQ(changed->generation, whole->generation);
    EXPECT_EQ(changed->shapes, whole->shapes);
    EXPECT_EQ(changed->box, whole->box);
    EXPECT_EQ(changed->itemCount(), whole->itemCount());
    EXPECT_TRUE(picture(*changed) == picture(*whole)) << "the merged scene draws otherwise";
    if (c.keepsBox) EXPECT_EQ(changed->box, held->box);

    // The canvas that takes over the drawn layer against one that draws everything.
    auto next = std::make_unique<DiagramCanvas>(changed);
    next->preset = shown->state();
    next->adoptLayer(*shown);
    next->resize(shown->size());
    DiagramCanvas fresh(whole);
    fresh.preset = shown->state();
    fresh.resize(shown->size());
    EXPECT_TRUE(painted(*next) == painted(fresh)) << "the canvas repainted in place draws otherwise";
    canvas = std::move(next);
    shown = canvas.get();
    held = changed;
  }
}

} // namespace
