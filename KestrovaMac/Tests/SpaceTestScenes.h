#pragma once
// Small 3D scenes the engine's tests and the GL tests share.
#include "Space/SpaceEngine.h"

namespace SpaceTest {

// A table's card content with `columns` column lines (the first a key).
inline Space::Card content(int columns, const QString& title = QStringLiteral("t")) {
  Space::Card c;
  c.name = c.title = title;
  for (int i = 0; i < columns; ++i) c.columns.push_back({QStringLiteral("c%1").arg(i), QStringLiteral("INT"), i == 0, false});
  return c;
}

// Three floors 600 apart with one card each ("a" on all three), 1200 × 800 plates; each card lies
// under floor 0's label (300 wide without a picture: 600; 40 behind the plate).
inline void threeFloors(SpaceEngine& e) {
  Space::Layers layers;
  Space::Cards cards;
  cards.rows = 8;
  cards.cards.insert(QStringLiteral("a"), content(3));
  for (int i = 0; i < 3; ++i) {
    layers.floors.push_back({QStringLiteral("d%1").arg(i), QStringLiteral("F%1").arg(i), -600.0 * i, 1200, 800});
    Space::Placed p;
    p.id = QStringLiteral("a");
    p.y = -600.0 * i;
    p.x = -300;
    p.z = -440;
    p.layer = i;
    layers.placed.push_back(p);
  }
  e.showLayers(layers, cards, false, std::nullopt, true, 0);
}

} // namespace SpaceTest
