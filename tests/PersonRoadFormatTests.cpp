// A person's road through the format sheet: Diagram ▸ Format… over the chosen tables, a colour
// clicked and OK gives them that fill as one revision the server stores, undo takes it back; on
// tables of different fills an OK with nothing touched stores nothing; the thinnest weight and the
// solid style reach the server as chosen.
#include "PersonRoad.h"

#include "Forms/FormatSheet.h"

#include <QLabel>
#include <QSettings>

namespace {

using kestrova::Json;

class PersonRoadFormat : public PersonRoad {
protected:
  QString projectOnServer() const { return model().scratch ? model().scratch->id : model().opened()->id; }
  qint64 storedRevision() { return await(serverClient()->projectFile(projectOnServer())).revision(); }

  // The stored shape drawn with that label; null while the project is not on the server yet (its
  // first edit takes it there as a working copy).
  Json storedShape(const QString& label) {
    const auto shape = shapeLabelled(label);
    EXPECT_TRUE(shape) << label.toStdString();
    if (!shape || !model().scratch) return Json();
    const kestrova::Model m = serverModel(projectOnServer());
    const Json* s = m.shapes.find(shape->id.toStdString());
    return s ? *s : Json();
  }

  // Whether the canvas draws the shape of that label filled with that colour.
  bool drawnFilled(const QString& label, const QColor& colour) const {
    const PreparedScene& scene = canvas()->scene();
    std::optional<qint64> index;
    for (size_t i = 0; i < scene.shapes.size(); ++i)
      if (scene.shapes[i].label == label) index = qint64(i);
    if (!index) return false;
    for (const Prepared& item : scene.items()) {
      const auto* shape = std::get_if<PreparedShape>(&item.kind);
      if (item.owner == index && shape && shape->fill && shape->fill->color() == colour) return true;
    }
    return false;
  }

  void choose(const QString& label, Qt::KeyboardModifiers mods = {}) {
    const auto shape = shapeLabelled(label);
    ASSERT_TRUE(shape) << why();
    clickAt(QPointF(shape->frame.center().x(), shape->frame.top() + 8), mods);
  }

  // Diagram ▸ Format…, once the sheet has read the targets' values.
  FormatSheet* openSheet() {
    menu("diagram.format");
    FormatSheet* sheet = nullptr;
    EXPECT_TRUE(until([&] { return (sheet = window().findChild<FormatSheet*>()) && sheet->isVisible() && sheet->loaded(); }))
        << why();
    return sheet;
  }

  bool closed() {
    return until([&] { return !window().findChild<FormatSheet*>() && !model().dialog(); });
  }
};

TEST_F(PersonRoadFormat, AColourClickedAndOkFillsTheTableAndUndoTakesItBack) {
  QSettings().remove(FormatSheet::recentKey);
  launch();
  signUp();
  openSampleForEditing();
  choose(QStringLiteral("orders"));
  FormatSheet* sheet = openSheet();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->state().tab, QStringLiteral("fill"));
  EXPECT_EQ(find<QLabel>(*sheet, "format.what")->text(), QStringLiteral("테이블 1개"));
  shot(QStringLiteral("format-fill"), sheet);
  click("format.swatch.229,72,77", sheet);
  click("format.ok", sheet);
  ASSERT_TRUE(closed());
  ASSERT_TRUE(until([&] { return storedShape(QStringLiteral("orders")).is_object() && storedShape(QStringLiteral("orders")).value("fill", "") == "#E5484D"; })) << why();
  ASSERT_TRUE(settled());
  EXPECT_TRUE(until([&] { return drawnFilled(QStringLiteral("orders"), QColor(229, 72, 77)); }));
  const auto recent = FormatRules::recentOf(QSettings().value(FormatSheet::recentKey));
  ASSERT_FALSE(recent.isEmpty());
  EXPECT_EQ(recent.first(), (FormatRules::Colour{229, 72, 77}));

  chord(QKeySequence(Qt::CTRL | Qt::Key_Z));
  ASSERT_TRUE(until([&] { const Json s = storedShape(QStringLiteral("orders"));
    return s.is_object() && !s.contains("fill"); })) << why();
}

TEST_F(PersonRoadFormat, MixedFillsUntouchedStoreNothingAndTheThinnestSolidLineIsStored) {
  launch();
  signUp();
  openSampleForEditing();
  choose(QStringLiteral("orders"));
  FormatSheet* sheet = openSheet();
  ASSERT_TRUE(sheet);
  click("format.swatch.48,164,108", sheet);
  click("format.ok", sheet);
  ASSERT_TRUE(closed());
  ASSERT_TRUE(until([&] { return storedShape(QStringLiteral("orders")).is_object() && storedShape(QStringLiteral("orders")).value("fill", "") == "#30A46C"; })) << why();
  ASSERT_TRUE(settled());

  // Two tables of different fills, nothing touched: the first one's fill must not spread.
  choose(QStringLiteral("customer"), Qt::ShiftModifier);
  ASSERT_EQ(model().formatTargets().size(), 2) << why();
  const qint64 before = storedRevision();
  sheet = openSheet();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(find<QLabel>(*sheet, "format.what")->text(), QStringLiteral("테이블 2개"));
  click("format.ok", sheet);
  ASSERT_TRUE(closed());
  ASSERT_TRUE(settled());
  EXPECT_EQ(storedRevision(), before);
  EXPECT_FALSE(storedShape(QStringLiteral("customer")).contains("fill"));

  // The line tab: the thinnest weight and the solid style.
  sheet = openSheet();
  ASSERT_TRUE(sheet);
  click("format.tab.line", sheet);
  QAbstractButton* solid = find<QAbstractButton>(*sheet, "format.style.1");
  ASSERT_TRUE(solid);
  EXPECT_EQ(solid->toolTip(), QStringLiteral("실선"));
  shot(QStringLiteral("format-line"), sheet);
  click("format.weight.0.0", sheet);
  click("format.style.1", sheet);
  click("format.ok", sheet);
  ASSERT_TRUE(closed());
  ASSERT_TRUE(until([&] {
    const Json s = storedShape(QStringLiteral("customer"));
    return s.contains("lineWeight") && s["lineWeight"] == 0 && s.value("lineStyle", -1) == 1;
  })) << why();
  const Json first = storedShape(QStringLiteral("orders"));
  EXPECT_EQ(first.value("lineWeight", -1.0), 0.0);
  EXPECT_EQ(first.value("fill", ""), "#30A46C") << "the line's OK leaves the fill";

  sheet = openSheet();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->state().weight, 0.0);
  EXPECT_EQ(sheet->state().style, 1);
  click("format.tab.font", sheet);
  shot(QStringLiteral("format-font"), sheet);
  click("format.cancel", sheet);
  ASSERT_TRUE(closed());
}

TEST_F(PersonRoadFormat, TheSheetsThreeTabsLightAndDark) {
  launch();
  signUp();
  openSampleForEditing();
  choose(QStringLiteral("orders"));
  for (const char* theme : {"light", "dark"}) {
    // The toolbar's theme button steps system → light → dark.
    ASSERT_TRUE(until([&] {
      const bool dark = QApplication::palette().color(QPalette::Window).lightnessF() < 0.5;
      if (dark == (theme == std::string("dark"))) return true;
      click("theme");
      return false;
    })) << theme;
    FormatSheet* sheet = openSheet();
    ASSERT_TRUE(sheet);
    for (const char* tab : {"fill", "line", "font"}) {
      click((std::string("format.tab.") + tab).c_str(), sheet);
      shot(QStringLiteral("format-%1-%2").arg(QLatin1String(tab), QLatin1String(theme)), sheet);
    }
    click("format.cancel", sheet);
    ASSERT_TRUE(closed());
  }
}

} // namespace
