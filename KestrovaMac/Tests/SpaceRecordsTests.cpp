// The 3D view's records and drawing rules without GL: strict decoding, hex colours, line-set
// capacities and rebuilds, dashes, end marks and card sizes.
#include "Space/SpaceCardArt.h"
#include "Space/SpaceLineSet.h"
#include "Space/SpaceRecords.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Passes the literal to decodeAnswer and hands its optional back, so a rejected document shows as
// an empty result rather than as a record of default values.
template <class T>
std::optional<T> decoded(const char* text) {
  return Space::decodeAnswer<T>(QByteArray(text));
}

// Ignores its argument and answers 1, so the line set's vertices come out in plain numbers: a line
// one wide reaches 0.5 to each side.
float unitPoint(float) { return 1; }

} // namespace

TEST(SpaceRecords, DecodeStrictlyWithOptionalFieldsEmpty) {
  // A null focus and an absent one both read as empty while the record itself decodes, which the
  // arrow relies on.
  EXPECT_FALSE(decoded<Space::Start>(R"({"focus": null, "depth": 2, "tables": 0})")->focus);
  EXPECT_FALSE(decoded<Space::Start>(R"({"depth": 2, "tables": 0})")->focus);
  // tables is required, unlike focus. In the next lines a depth of 2.5 is refused rather than
  // rounded, and text that is no JSON gives the same empty answer.
  EXPECT_FALSE(decoded<Space::Start>(R"({"depth": 2})"));
  EXPECT_FALSE(decoded<Space::Start>(R"({"depth": 2.5, "tables": 0})"));
  EXPECT_FALSE(decoded<Space::Start>("not json"));
  // The %1 follows the number 48 directly, so the text put there must bring its own comma: a tip
  // makes it 48,"tip":"x", and an empty text leaves a card without that key.
  const char* card = R"({"name":"a","title":"a","sub":"","view":false,"columns":[],"w":220,"h":48%1})";
  const auto cards = [card](const char* tip) {
    return QByteArray(R"({"rows": 8, "cards": {"t1": )") + QString::fromLatin1(card).arg(QLatin1String(tip)).toUtf8() + "}}";
  };
  EXPECT_TRUE(Space::decodeAnswer<Space::Cards>(cards(R"(,"tip":"x")")));
  EXPECT_FALSE(Space::decodeAnswer<Space::Cards>(cards(""))); // one card without a tip fails them all
  EXPECT_TRUE(decoded<Space::Cards>(R"({"rows": 8, "cards": {}})")->cards.isEmpty());
  const auto placed = decoded<Space::Placed>(R"({"id": "t", "x": 1, "y": 2.5, "z": -3})");
  ASSERT_TRUE(placed);
  // The optionals are tested for presence, not for value: a stored width of 0 would count as given
  // and fail here.
  EXPECT_FALSE(placed->role || placed->layer || placed->w || placed->h);
  // Values are not converted between types: a quoted number is no coordinate, and below a boolean
  // is no link kind.
  EXPECT_FALSE(decoded<Space::Placed>(R"({"id": "t", "x": "1", "y": 2, "z": 3})"));
  EXPECT_FALSE(decoded<Space::Link>(R"({"from": "a", "to": "b", "kind": true})"));
}

TEST(SpaceRecords, TableLabels) {
  EXPECT_EQ((Space::Table{"t", "orders", ""}).label(), "orders");
  EXPECT_EQ((Space::Table{"t", "orders", "주문"}).label(), QStringLiteral("orders — 주문"));
  // Only an empty second name drops the dash. A single blank is kept untrimmed, so the label ends
  // in two spaces: the separator's own and the blank.
  EXPECT_EQ((Space::Table{"t", "orders", " "}).label(), QStringLiteral("orders —  "));
}

TEST(SpaceRecords, CssColours) {
  // Accepted is exactly a hash and six hex digits in either case: 2f, 6f and de are 47, 111 and
  // 222. "#+12345" has the right length, but its sign is no hex digit, though many number parsers
  // would take it.
  const struct {
    const char* text;
    std::optional<QColor> colour;
  } cases[] = {{"#2f6fde", QColor(47, 111, 222)}, {"#2F6FDE", QColor(47, 111, 222)}, {"2f6fde", std::nullopt},
               {"#2f6fd", std::nullopt},          {"#2f6fde00", std::nullopt},      {"#abc", std::nullopt},
               {"#2g6fde", std::nullopt},         {"#+12345", std::nullopt},        {"", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(Space::cssColor(QString::fromLatin1(c.text)), c.colour) << c.text;
  EXPECT_EQ(Space::css(*Space::cssColor(QStringLiteral("#4a8fd9"))), "#4a8fd9");
  EXPECT_EQ(Space::css(Qt::black), "#000000");
  EXPECT_EQ(Space::css(Qt::white), "#ffffff");
  // Compares the red digits with the green ones: a half-light grey falls between two byte values,
  // and every channel has to round the same way or the grey gets a tint.
  EXPECT_EQ(Space::css(QColor::fromHslF(0, 0, 0.5f)).mid(1, 2), Space::css(QColor::fromHslF(0, 0, 0.5f)).mid(3, 2));
  EXPECT_EQ(Space::accent(QStringLiteral("focus")), QColor(47, 111, 222));
  EXPECT_EQ(Space::linkColor(QStringLiteral("same")), QColor(226, 178, 60));
  // accent answers an optional, and "fk" has no accent colour of its own.
  EXPECT_FALSE(Space::accent(QStringLiteral("fk")));
}

TEST(SpaceLineSet, CapacityGrowsByHalfAndNeverShrinks) {
  // Capacity is one and a half times the segments, rounded down, with a floor of 64: 43 gives 64.5
  // and so 64, 44 gives 66, and 100 gives 150.
  const struct {
    int segments, capacity;
    bool fresh;
  } cases[] = {{1, 64, true}, {43, 64, true}, {44, 66, true}, {100, 150, true}, {10, 150, false}};
  auto set = std::make_unique<SpaceLineSet>(SpaceLineSet::Plane::face, Qt::black, 1, 1);
  for (const auto& c : cases) {
    // The last row keeps the set of the row before it, so its 10 segments meet a capacity of 150
    // and leave it there.
    if (c.fresh) set = std::make_unique<SpaceLineSet>(SpaceLineSet::Plane::face, Qt::black, 1, 1);
    set->setSegments(std::vector<SpaceSegment>(size_t(c.segments), {QVector3D(0, 0, 0), QVector3D(10, 0, 0)}));
    EXPECT_TRUE(set->update(QVector3D(0, 0, 100), unitPoint, false));
    EXPECT_EQ(set->capacity(), c.capacity) << c.segments;
    // Vertices are sized for the capacity and indices for the segments in use. With 10 segments in
    // a set of 150 that is 600 vertices but only 60 indices drawn.
    EXPECT_EQ(set->vertices().size(), size_t(4 * c.capacity));
    EXPECT_EQ(set->drawnIndices(), 6 * c.segments);
  }
}

TEST(SpaceLineSet, RebuildsOnlyWhenSomethingChanged) {
  SpaceLineSet set(SpaceLineSet::Plane::floor, Qt::black, 1, 1);
  EXPECT_FALSE(set.update(QVector3D(), unitPoint, false)); // no segments: nothing
  EXPECT_FALSE(set.enabled());
  set.setSegments({{QVector3D(0, 0, 0), QVector3D(0, 10, 0)}});
  EXPECT_TRUE(set.update(QVector3D(0, 0, 100), unitPoint, false));
  // A vertical segment on the floor plane turns its quad along z.
  EXPECT_EQ(set.vertices()[0], QVector3D(0, 0, 0.5f));
  // A move of 0.0005 lies within the tolerance, so the old vertices stay. The next line rebuilds
  // at the same position because its last argument is true.
  EXPECT_FALSE(set.update(QVector3D(0, 0, 100.0005f), unitPoint, false));
  EXPECT_TRUE(set.update(QVector3D(0, 0, 100.0005f), unitPoint, true));
  // A new width has to cause a rebuild by itself, since position and segments are as they were.
  set.pixels = 2;
  EXPECT_TRUE(set.update(QVector3D(0, 0, 100.0005f), unitPoint, false));
}

TEST(SpaceLineSet, Dashes) {
  // Dashes of 4 and gaps of 3 repeat every 7. At length 10 the second dash is cut from 11 to 10,
  // at 7.5 a stub of 0.5 remains, and at 7 the next dash would start on the end itself and is left
  // out.
  const struct {
    float length;
    std::vector<std::pair<float, float>> dashes;
  } cases[] = {{10, {{0, 4}, {7, 10}}}, {7, {{0, 4}}}, {7.5f, {{0, 4}, {7, 7.5f}}}, {2, {{0, 2}}}, {0, {}}};
  for (const auto& c : cases) {
    const auto got = spaceDashes(QVector3D(0, 0, 0), QVector3D(c.length, 0, 0), 4, 3);
    ASSERT_EQ(got.size(), c.dashes.size()) << c.length;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_FLOAT_EQ(got[i].first.x(), c.dashes[i].first);
      EXPECT_FLOAT_EQ(got[i].second.x(), c.dashes[i].second);
    }
  }
}

TEST(SpaceLineSet, EndMarks) {
  // The marks belong to the end p. The line leaves it towards negative x, so an x of -7 means 7
  // back along the line.
  const QVector2D p(0, 0), q(-20, 0);
  const auto one = spaceEndMarks(QStringLiteral("erd-one"), p, q);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].first, QVector2D(-7, -5));
  EXPECT_EQ(one[0].second, QVector2D(-7, 5));
  const auto many = spaceEndMarks(QStringLiteral("erd-one-many"), p, q);
  ASSERT_EQ(many.size(), 3u);
  // The foot's two strokes spread from a point 10 back to 6 on either side of p, and the bar
  // stands clear of them at 13 back.
  EXPECT_EQ(many[0], SpaceSegment2(QVector2D(-10, 0), QVector2D(0, -6)));
  EXPECT_EQ(many[1], SpaceSegment2(QVector2D(-10, 0), QVector2D(0, 6)));
  EXPECT_EQ(many[2], SpaceSegment2(QVector2D(-13, -5), QVector2D(-13, 5)));
  const auto zeroOne = spaceEndMarks(QStringLiteral("erd-zero-one"), p, q);
  ASSERT_EQ(zeroOne.size(), 11u);
  // The second segment starts on the line, 17.5 back. It is compared with a tolerance, while the
  // bars and strokes above match exactly.
  EXPECT_NEAR(zeroOne[1].first.x(), -17.5f, 1e-5);
  EXPECT_NEAR(zeroOne[1].first.y(), 0, 1e-5);
  EXPECT_EQ(spaceEndMarks(QString(), p, q).size(), 2u); // a crow's foot alone
  // With both ends in one place the line has no direction. Each mark must shrink to a point, and a
  // NaN from dividing by the zero length would fail, as it equals nothing.
  for (const auto& [a, b] : spaceEndMarks(QStringLiteral("erd-one"), p, p)) EXPECT_EQ(a, b);
}

TEST(SpaceCardArt, Sizes) {
  // A card is 48 high plus 17 for each line, so 8 lines give 184. Ten columns do not fit 8 lines,
  // and the overflow note takes one, leaving 7 drawn. A box 150 high has room for (150 - 48) / 17
  // = 6 lines, 5 of them columns. Boxes below 120 by 48 are raised to that size.
  const struct {
    int columns, rows;
    std::optional<QSizeF> box;
    double w, h;
    int drawn;
    bool overflow;
  } cases[] = {
      {10, 8, std::nullopt, 220, 184, 7, true}, {8, 8, std::nullopt, 220, 184, 8, false},
      {0, 8, std::nullopt, 220, 48, 0, false},  {3, 0, std::nullopt, 220, 65, 0, true},
      {3, 1, std::nullopt, 220, 65, 0, true},   {10, 8, QSizeF(300, 150), 300, 150, 5, true},
      {0, 8, QSizeF(100, 40), 120, 48, 0, false}, {4, 8, QSizeF(100, 40), 120, 48, 0, true},
  };
  for (const auto& c : cases) {
    const auto s = SpaceCardArt::size(c.columns, c.rows, c.box);
    EXPECT_EQ(s.w, c.w);
    EXPECT_EQ(s.h, c.h);
    EXPECT_EQ(s.rows, c.drawn);
    EXPECT_EQ(s.overflow, c.overflow);
  }
}

TEST(SpaceCardArt, PicturesAreThreePixelsAPointAndStayWithinTheLimit) {
  Space::Card card;
  card.title = QStringLiteral("orders");
  for (int i = 0; i < 10; ++i) card.columns.push_back({QStringLiteral("c%1").arg(i), QStringLiteral("INT"), i == 0, i == 1});
  const auto image = SpaceCardArt::card(card, 8, {QStringLiteral("#2f6fde"), false, false}, std::nullopt);
  ASSERT_TRUE(image);
  // Ten columns at 8 rows measure 220 by 184 points, and three pixels a point make 660 by 552.
  EXPECT_EQ(image->size(), QSize(660, 552));
  EXPECT_EQ(image->format(), QImage::Format_ARGB32_Premultiplied);
  // At three pixels a point this box would be 60000 wide, so the scale has to give way. A colour
  // text that does not parse must still yield a picture.
  const auto huge = SpaceCardArt::card(card, 8, {QStringLiteral("bad"), true, true}, QSizeF(20000, 9000));
  ASSERT_TRUE(huge);
  EXPECT_LE(std::max(huge->width(), huge->height()), SpaceCardArt::kMaxSide);
  const auto label = SpaceCardArt::label(QString(300, QLatin1Char('W')), Qt::black);
  ASSERT_TRUE(label);
  EXPECT_LE(label->first.width(), SpaceCardArt::kMaxSide);
}
