// The window model's plain rules: stored widths, scene keys, rights, the first diagram, file
// names and kinds, themes, the insertion point and the print orientation.
#include "Window/WindowRules.h"

#include <gtest/gtest.h>

using namespace WindowRules;

namespace {
// The name repeats the id, so only the id, the type and the number of shapes matter to the tests
// below.
CoreEngine::DiagramInfo diagram(const char* id, const char* type, int shapes) {
  CoreEngine::DiagramInfo d;
  d.id = QString::fromLatin1(id);
  d.name = d.id;
  d.type = QString::fromLatin1(type);
  d.shapes = shapes;
  return d;
}
} // namespace

// An absent value, zero and text that isn't a number all give the default of 270. Any other number
// is clamped to 200 to 480, so -5 becomes 200 and not the default: only zero counts as not stored.
TEST(WindowRules, StoredWidthsFallBackOrClamp) {
  struct Case {
    QVariant stored;
    double want;
  } cases[] = {{QVariant(), 270}, {QVariant(0.0), 270}, {QVariant(100.0), 200}, {QVariant(600.0), 480},
               {QVariant(-5.0), 200}, {QVariant(333.0), 333}, {QVariant(QStringLiteral("wide")), 270}};
  for (const auto& c : cases) EXPECT_EQ(columnWidth(c.stored, 270, 200, 480), c.want) << c.stored.toString().toStdString();
  EXPECT_EQ(columnWidth(QVariant(1000.0), 420, 280, 760), 760);
}

// The colour key supplies the last four parts, three colours and a flag, and the scene key puts
// the diagram id and its own flag in front. Default colours appear as "adapt", so no part is ever
// blank here.
TEST(WindowRules, SceneKeysHaveSixParts) {
  const QString colors = colorsKey(DiagramColors{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, true);
  EXPECT_EQ(colors, QStringLiteral("a|b|c|true"));
  EXPECT_EQ(sceneKey(QStringLiteral("d12"), false, colors), QStringLiteral("d12|false|a|b|c|true"));
  EXPECT_EQ(colorsKey(DiagramColors{}, false), QStringLiteral("adapt|adapt|adapt|false"));
}

// A server project has just the rights it lists. A local one lists none and still may do
// everything, even what "owner" covers. Showing a past state takes editing away from the local
// project but leaves print and saveOwn.
TEST(WindowRules, RightsFollowTheKindOfProject) {
  OpenedProject server{QStringLiteral("p1"), QStringLiteral("P"), 4, {QStringLiteral("view"), QStringLiteral("print")}};
  OpenedProject local{QStringLiteral("/tmp/a.vpp"), QStringLiteral("a"), std::nullopt, {}};
  struct Case {
    const OpenedProject* opened;
    bool past;
    const char* right;
    bool want;
  } cases[] = {
      {nullptr, false, "view", false},   {&server, false, "view", true},  {&server, false, "edit", false},
      {&local, false, "edit", true},     {&local, false, "owner", true},  {&local, true, "edit", false},
      {&local, true, "print", true},     {&local, true, "saveOwn", true}, {&server, true, "view", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(may(c.opened, c.past, QString::fromLatin1(c.right)), c.want) << c.right << " past " << c.past;
}

// An asked id wins whatever its type, but only if the diagram exists. Otherwise e1 is taken over
// the earlier e0 because it has shapes. An ERD without shapes is still better than nothing, and an
// empty list gives no id.
TEST(WindowRules, FirstDiagramPrefersTheAskedThenAnErdWithShapes) {
  const QList<CoreEngine::DiagramInfo> mixed{diagram("c", "ClassDiagram", 3), diagram("e0", "ERDiagram", 0),
                                             diagram("e1", "ERDiagram", 5)};
  EXPECT_EQ(firstDiagram(mixed, std::nullopt), QStringLiteral("e1"));
  EXPECT_EQ(firstDiagram(mixed, QStringLiteral("c")), QStringLiteral("c"));
  EXPECT_EQ(firstDiagram(mixed, QStringLiteral("gone")), QStringLiteral("e1"));
  EXPECT_EQ(firstDiagram({diagram("e0", "ERDiagram", 0)}, std::nullopt), QStringLiteral("e0"));
  EXPECT_EQ(firstDiagram({}, std::nullopt), std::nullopt);
}

// A run of characters not allowed in a file name becomes a single underscore, so "a//b" gives
// "a_b", and spaces stay. File kinds ignore the case of the extension, and anything unknown counts
// as a project. baseName cuts only the last extension: "shop.v2.vpp" keeps ".v2".
TEST(WindowRules, FileNamesAndKinds) {
  EXPECT_EQ(safeFileName(QStringLiteral("a/b: c")), QStringLiteral("a_b_ c"));
  EXPECT_EQ(safeFileName(QStringLiteral("a//b")), QStringLiteral("a_b"));
  EXPECT_EQ(safeFileName(QStringLiteral("<<>>|")), QStringLiteral("_"));
  EXPECT_EQ(fileKind(QStringLiteral("/x/a.KEST")), FileKind::kest);
  EXPECT_EQ(fileKind(QStringLiteral("/x/a.Erwin")), FileKind::erwin);
  for (const char* p : {"/x/a.vpp", "/x/a.txt", "/x/noext"}) EXPECT_EQ(fileKind(QString::fromLatin1(p)), FileKind::project) << p;
  EXPECT_EQ(baseName(QStringLiteral("/x/shop.v2.vpp")), QStringLiteral("shop.v2"));
  EXPECT_EQ(pastId(QStringLiteral("p7"), 12), QStringLiteral("past:p7@r12"));
  EXPECT_EQ(newProjectId(QStringLiteral("  Shop\t ")), QStringLiteral("new:Shop"));
  EXPECT_EQ(pastUploadName(QStringLiteral("Shop"), 7), QStringLiteral("Shop (r7)"));
}

// Theme names are case-sensitive. "Dark" isn't one of them, so the cycle goes to "system" and no
// colour scheme is given.
TEST(WindowRules, ThemesCycle) {
  EXPECT_EQ(nextTheme(QStringLiteral("system")), QStringLiteral("light"));
  EXPECT_EQ(nextTheme(QStringLiteral("light")), QStringLiteral("dark"));
  EXPECT_EQ(nextTheme(QStringLiteral("dark")), QStringLiteral("system"));
  EXPECT_EQ(nextTheme(QStringLiteral("Dark")), QStringLiteral("system"));
  EXPECT_EQ(colorScheme(QStringLiteral("Dark")), std::nullopt);
  EXPECT_EQ(colorScheme(QStringLiteral("dark")), QStringLiteral("dark"));
}

// The second rectangle's centre is (500, 300). Less 100 and 50 and divided by the scale of 2 that
// is (200, 125), and the first rectangle's corner (-20, 10) moves it to (180, 135).
TEST(WindowRules, InsertionPointAndRounding) {
  const QPointF p = visibleCentre(QRectF(-20, 10, 500, 500), QRectF(300, 200, 400, 200), 2, 100, 50);
  EXPECT_EQ(p, QPointF(180, 135));
  // Halves go away from zero on both sides; rounding to even would give 12 here, and adding a half
  // and flooring would turn -7.5 into -7.
  EXPECT_EQ(roundAway(12.5), 13);
  EXPECT_EQ(roundAway(-7.5), -8);
}

// The result is the centre for a 160 by 60 box, moved diagonally down and right until it is clear.
// At (580, 380) the box's top is at 350, 20 below the first table's foot at 330. With the second
// table, whose foot is at 450, the centre has to go on to (700, 500), where the top is at 470.
TEST(WindowRules, AMenuInsertionStepsOffTheBoxesAlreadyThere) {
  const QSizeF table(160, 60);
  // Nothing there, or only far away: the centre itself.
  EXPECT_EQ(freeCentre(QPointF(500, 300), table, {}), QPointF(500, 300));
  EXPECT_EQ(freeCentre(QPointF(500, 300), table, {QRectF(900, 900, 100, 100)}), QPointF(500, 300));
  // A table under the centre: the first step whose box (with its gap) clears it.
  EXPECT_EQ(freeCentre(QPointF(500, 300), table, {QRectF(420, 270, 160, 60)}), QPointF(580, 380));
  // Two in a diagonal row: past both.
  EXPECT_EQ(freeCentre(QPointF(500, 300), table, {QRectF(420, 270, 160, 60), QRectF(540, 390, 160, 60)}),
            QPointF(700, 500));
  // Covered everywhere near (a large area): the centre stays rather than leaving the view.
  EXPECT_EQ(freeCentre(QPointF(500, 300), table, {QRectF(0, 0, 2000, 2000)}), QPointF(500, 300));
}

// Only a drawing strictly wider than it is high prints landscape; a square one stays portrait.
TEST(WindowRules, PrintOrientation) {
  EXPECT_TRUE(printsLandscape(QRectF(0, 0, 800, 600)));
  EXPECT_FALSE(printsLandscape(QRectF(0, 0, 600, 800)));
  EXPECT_FALSE(printsLandscape(QRectF(0, 0, 700, 700)));
}
