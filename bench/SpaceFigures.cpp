// kestrova-bench space: the 3D view's figures. The per-frame step of a large moving layer scene,
// one card picture, the first complete frame of that scene, and the frames a second that the
// OpenGL layer draws at 1400 × 900 for a carousel and for the layer scene (run under xvfb-run on
// xcb: llvmpipe; a machine with a GPU does better).
#include "BenchSupport.h"

#include "Space/SpaceCardArt.h"
#include "Space/SpaceEngine.h"
#include "Space/SpaceGlView.h"

#include "KestrovaSpace/GlSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTextStream>
#include <QTimer>

#include <cmath>
#include <functional>

using Bench::Clock;
using Bench::msSince;
using Bench::print;

namespace {

Space::Card tableCard(int i) {
  Space::Card c;
  c.name = c.title = QStringLiteral("table_%1").arg(i);
  c.sub = QStringLiteral("주문 %1").arg(i);
  for (int k = 0; k < 8; ++k)
    c.columns.push_back({QStringLiteral("column_%1").arg(k), k == 0 ? QStringLiteral("BIGINT") : QStringLiteral("VARCHAR(40)"), k == 0, k == 1});
  return c;
}

// 1,200 cards: 300 tables on each of 4 floors, a route from every other card to its neighbour,
// and dashed same-table links between the floors of 200 tables: about 20,000 segments.
void largeLayers(Space::Layers& layers, Space::Cards& cards) {
  constexpr int perFloor = 300, floorsCount = 4, columns = 20;
  cards.rows = 8;
  for (int t = 0; t < perFloor; ++t) cards.cards.insert(QStringLiteral("t%1").arg(t), tableCard(t));
  const double w = columns * 260 + 400, d = (perFloor / columns) * 220 + 400;
  for (int f = 0; f < floorsCount; ++f) {
    layers.floors.push_back({QStringLiteral("d%1").arg(f), QStringLiteral("Floor %1").arg(f), 700.0 * f, w, d});
    for (int t = 0; t < perFloor; ++t) {
      Space::Placed p;
      p.id = QStringLiteral("t%1").arg(t);
      p.x = (t % columns) * 260 - w / 2 + 330;
      p.z = (t / columns) * 220 - d / 2 + 310;
      p.y = 700.0 * f;
      p.layer = f;
      p.w = 200;
      p.h = 150;
      layers.placed.push_back(p);
      if (t % 2 == 0 && t + 1 < perFloor && t < 2 * 162) {
        Space::Route r;
        r.layer = f;
        r.fk = QStringLiteral("fk%1_%2").arg(f).arg(t);
        r.from = p.id;
        r.to = QStringLiteral("t%1").arg(t + 1);
        r.points = {{p.x + 100, p.z}, {p.x + 130, p.z + 40}, {p.x + 160, p.z}};
        r.dashed = t % 4 == 0;
        r.start = QStringLiteral("erd-one");
        r.end = QStringLiteral("erd-zero-many");
        layers.routes.push_back(r);
      }
    }
  }
  for (int f = 0; f + 1 < floorsCount; ++f)
    for (int t = 0; t < 200; ++t)
      layers.links.push_back({QStringLiteral("t%1").arg(t), QStringLiteral("t%1").arg(t), QStringLiteral("same"), f, f + 1});
}

// A centre table with 6 parents, 12 children and 20 grandchildren on rings.
void sampleCarousel(Space::Carousel& carousel, Space::Cards& cards) {
  cards.rows = 8;
  const auto place = [&](int i, const char* role, double x, double y, double z) {
    Space::Placed p;
    p.id = QStringLiteral("t%1").arg(i);
    p.x = x;
    p.y = y;
    p.z = z;
    p.role = QString::fromLatin1(role);
    carousel.placed.push_back(p);
    cards.cards.insert(p.id, tableCard(i));
    if (i > 0) carousel.links.push_back({QStringLiteral("t0"), p.id, QString::fromLatin1(role), std::nullopt, std::nullopt});
  };
  place(0, "focus", 0, 0, 0);
  int i = 1;
  const auto ring = [&](int n, const char* role, double r, double y) {
    for (int k = 0; k < n; ++k, ++i) place(i, role, r * std::sin(2 * M_PI * k / n), y, r * std::cos(2 * M_PI * k / n));
  };
  ring(6, "parent", 420, 360);
  ring(12, "child", 700, 0);
  ring(20, "grandchild", 1100, -320);
}

void installArt(SpaceEngine& e) {
  SpaceEngine* engine = &e;
  e.cardArt = [engine](const Space::Card& card, int rows, const QString& accent, std::optional<QSizeF> box, double density) {
    return SpaceCardArt::card(card, rows, {accent, engine->glass, engine->glass && engine->dark()}, box, density);
  };
  e.labelArt = [](const QString& text, const QColor& color) { return SpaceCardArt::label(text, color); };
}

void spin(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Frames a second that the GL layer draws of the engine's scene, moving, over `seconds`.
double framesPerSecond(const std::shared_ptr<SpaceEngine>& engine, const std::function<double()>& steady, double seconds) {
  SpaceGlView view(engine, steady);
  view.resize(1400, 900);
  engine->viewSize = QSizeF(1400, 900);
  view.show();
  spin(1000); // exposed, textures made, warmed up
  const int before = view.frames();
  view.wake();
  spin(int(seconds * 1000));
  return double(view.frames() - before) / seconds;
}

} // namespace

int spaceFigures() {
  QElapsedTimer timer;
  timer.start();
  const std::function<double()> steady = [&timer] { return double(timer.nsecsElapsed()) / 1e9; };
  // The per-frame step: 1,200 cards and about 20,000 segments while the camera turns.
  {
    SpaceEngine e;
    e.viewSize = QSizeF(1400, 900);
    Space::Layers layers;
    Space::Cards cards;
    largeLayers(layers, cards);
    e.showLayers(layers, cards, false, std::nullopt, true, 0);
    e.applyFloor(std::nullopt);
    e.autoRotate = true;
    double now = 1;
    e.tick(now, 1.0 / 60);
    size_t segments = 0;
    for (SpaceLineSet* set : e.lineSets()) segments += set->segments().size();
    QTextStream(stderr) << "space: " << e.cards().size() << " cards, " << segments << " segments" << Qt::endl;
    constexpr int ticks = 300;
    const auto start = Clock::now();
    for (int i = 0; i < ticks; ++i) e.tick(now += 1.0 / 60, 1.0 / 60);
    print("space.tick_us", msSince(start) * 1000 / ticks);
  }
  // One table card of eight columns on paper.
  {
    const Space::Card card = tableCard(7);
    constexpr int runs = 100;
    const auto start = Clock::now();
    for (int i = 0; i < runs; ++i) SpaceCardArt::card(card, 8, {QStringLiteral("#4a8fd9"), false, false}, std::nullopt, 3);
    print("space.card_art_ms", msSince(start) / runs);
  }
  if (!KestrovaSpace::glAvailable()) {
    QTextStream(stderr) << "kestrova-bench space: no OpenGL 3.3 context (run under xvfb-run with QT_QPA_PLATFORM=xcb)" << Qt::endl;
    return 1;
  }
  // The layer scene from its records to its first complete frame: pictures, textures, drawing.
  {
    auto e = std::make_shared<SpaceEngine>();
    installArt(*e);
    e->autoRotate = false;
    SpaceGlView view(e, steady);
    view.resize(1400, 900);
    e->viewSize = QSizeF(1400, 900);
    view.show();
    spin(300);
    Space::Layers layers;
    Space::Cards cards;
    largeLayers(layers, cards);
    const int before = view.frames();
    const auto start = Clock::now();
    e->showLayers(layers, cards, false, std::nullopt, true, steady());
    e->applyFloor(std::nullopt);
    view.wake();
    while (view.frames() == before) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    print("space.first_layers_ms", msSince(start));
  }
  {
    auto e = std::make_shared<SpaceEngine>();
    installArt(*e);
    Space::Carousel carousel;
    Space::Cards cards;
    sampleCarousel(carousel, cards);
    e->viewSize = QSizeF(1400, 900);
    e->showCarousel(carousel, cards, false, true, steady());
    e->autoRotate = true;
    print("space.carousel_fps", framesPerSecond(e, steady, 3));
  }
  {
    auto e = std::make_shared<SpaceEngine>();
    installArt(*e);
    Space::Layers layers;
    Space::Cards cards;
    largeLayers(layers, cards);
    e->viewSize = QSizeF(1400, 900);
    e->showLayers(layers, cards, false, std::nullopt, true, steady());
    e->applyFloor(std::nullopt);
    e->autoRotate = true;
    print("space.layers_fps", framesPerSecond(e, steady, 3));
  }
  return 0;
}
