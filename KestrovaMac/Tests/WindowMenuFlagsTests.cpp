// The menu flags over the window states that matter, as one table.
#include "Window/MenuFlags.h"

#include <gtest/gtest.h>

namespace {

// One line of the table. The expected flags are plain bools filled by position, so this order has
// to match got, want and names in the test; swapping two of them would still compile and would
// check the wrong flag.
struct Row {
  const char* state;
  MenuInputs in;
  // The switches checked, in this order.
  bool local, saveOwn, print, canEdit, editable, owner, newWindow, erd, c4, arrangeLines, format;
};

// Builds a row's inputs. The project is kept as a pointer, not copied, so it has to outlive the
// row; the test declares its projects before the table for that reason.
MenuInputs inputs(bool signedIn, const OpenedProject* opened, bool past = false, bool editing = false,
                  std::optional<QString> sceneType = std::nullopt, bool readOnlyCopy = false) {
  MenuInputs in;
  in.signedIn = signedIn;
  in.opened = opened;
  in.pastShown = past;
  in.editing = editing;
  in.sceneType = std::move(sceneType);
  in.readOnlyCopy = readOnlyCopy;
  // Both switches are on for every row, so a false under lines or format comes from the rules and
  // not from a missing input. The view-only row, for example, has both on and still expects false.
  in.arrangeLines = true;
  in.formatTargets = true;
  return in;
}

} // namespace

// Each row changes the state around an opened project and states the whole result. Signing out
// alone takes canEdit and editable from a local file, while local, saveOwn and print stay true. A
// read-only copy loses the same two but still reports c4, since the diagram kind doesn't depend on
// the right to edit.
TEST(WindowMenuFlags, TableOverWindowStates) {
  // The id tells the kinds apart: a path, "new:" and "past:" all count as local in the table,
  // while the bare ids p1 and p2 don't. A new project is also the one opened kind that expects no
  // newWindow.
  const OpenedProject local{QStringLiteral("/tmp/a.vpp"), QStringLiteral("a")};
  const OpenedProject fresh{QStringLiteral("new:Shop"), QStringLiteral("Shop")};
  const OpenedProject past{QStringLiteral("past:p1@r7"), QStringLiteral("Shop")};
  const OpenedProject owned{QStringLiteral("p1"), QStringLiteral("Shop"), 9, {QStringLiteral("owner"), QStringLiteral("edit"), QStringLiteral("print"), QStringLiteral("saveOwn")}};
  const OpenedProject viewOnly{QStringLiteral("p2"), QStringLiteral("Theirs"), 3, {QStringLiteral("view")}};
  const QString er = QStringLiteral("ERDiagram"), c4 = QStringLiteral("C4modelContainer");

  const Row rows[] = {
      // state                          in                                               local save  print canEd edtbl owner newWn erd    c4     lines  format
      {"nothing open",                  inputs(true, nullptr),                            false, false, false, false, false, false, false, false, false, false, false},
      {"local, editing, signed in",     inputs(true, &local, false, true, er),            true,  true,  true,  true,  true,  false, true,  true,  false, true,  true},
      {"local, signed out",             inputs(false, &local, false, true),               true,  true,  true,  false, false, false, true,  false, false, false, false},
      {"local, read-only copy",         inputs(true, &local, false, true, c4, true),      true,  true,  true,  false, false, false, true,  false, true,  false, false},
      {"new project",                   inputs(true, &fresh, false, true),                true,  true,  true,  true,  true,  false, false, false, false, true,  true},
      {"past revision",                 inputs(true, &past, true, true),                  true,  true,  true,  false, false, false, true,  false, false, false, false},
      {"owned server project, viewing", inputs(true, &owned, false, false, er),           false, true,  true,  true,  false, true,  true,  true,  false, false, false},
      {"view-only shared project",      inputs(true, &viewOnly, false, true),             false, false, false, false, false, false, true,  false, false, false, false},
  };
  // Each flag is compared by itself with a non-fatal check, so one run reports every wrong flag by
  // its state and name.
  for (const Row& r : rows) {
    const MenuFlags f = MenuRules::compute(r.in);
    const bool got[] = {f.local, f.saveOwn, f.print, f.canEdit, f.editable, f.owner, f.newWindow, f.erd, f.c4, f.arrangeLines, f.format};
    const bool want[] = {r.local, r.saveOwn, r.print, r.canEdit, r.editable, r.owner, r.newWindow, r.erd, r.c4, r.arrangeLines, r.format};
    const char* names[] = {"local", "saveOwn", "print", "canEdit", "editable", "owner", "newWindow", "erd", "c4", "arrangeLines", "format"};
    for (size_t i = 0; i < std::size(got); ++i) EXPECT_EQ(got[i], want[i]) << r.state << ": " << names[i];
    EXPECT_EQ(f.opened, r.in.opened != nullptr) << r.state;
    // editing is passed through as given, even where editable is false: the view-only project has
    // editing on and still may not be edited.
    EXPECT_EQ(f.editing, r.in.editing) << r.state;
  }
}

// The same two entries in another order must make the flags unequal, otherwise a comparison of old
// and new flags would miss a reordered recent list.
TEST(WindowMenuFlags, EqualityCoversTheRecentOrder) {
  RecentFile a, b;
  a.id = QStringLiteral("a");
  b.id = QStringLiteral("b");
  MenuFlags x, y;
  x.recent = {a, b};
  y.recent = {b, a};
  EXPECT_NE(x, y);
  y.recent = {a, b};
  EXPECT_EQ(x, y);
  EXPECT_EQ(MenuFlags{}.colors, DiagramColors{});
}
