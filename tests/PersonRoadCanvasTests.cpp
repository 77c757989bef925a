// A person's road on the canvas: a drawing tool chosen from the palette places what a click or a
// drag makes, with the crosshair and the tool's hint while it is active, once or (double-clicked)
// until Escape; two tables are joined by a connecting tool clicked or dragged from one to the
// other, also after Insert ▸ 1:N or its chord, and a click that joins nothing says why; a table
// dragged shows the core's preview while it moves and stays where it is dropped while the others
// keep their places; a click inside a table picks the table; another member's pointer and
// selection are drawn and this window's pointer reaches them.
#include "PersonRoad.h"

#include "Canvas/CanvasHitTest.h"
#include "Navigator/NotationPalette.h"

#include "KestrovaServer/LiveSocket.h"
#include "KestrovaServer/ProjectCalls.h"

#include <QFile>
#include <QLabel>
#include <QMouseEvent>

#include <mutex>

namespace {

using kestrova::Json;

class PersonRoadCanvas : public PersonRoad {
protected:
  // A new server project shown in edit mode with its tool palette.
  void startDrawing(const QString& name) {
    launch();
    signUp();
    newProject(name);
    ASSERT_TRUE(until([&] { return model().editing() && paletteRow("table"); })) << why();
    // The window system activates the window a person works in.
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
  }

  // The server project the window's edits reach (a new project's working copy until it is stored).
  QString projectOnServer() const { return model().scratch ? model().scratch->id : model().opened()->id; }

  PaletteRow* paletteRow(const char* tool) const {
    for (PaletteRow* row : window().findChildren<PaletteRow*>())
      if (row->isVisible() && row->tool().tool == QLatin1String(tool)) return row;
    return nullptr;
  }

  // A click on the palette's row of that tool; clicks = 2 double-clicks it (the tool is kept).
  void pickTool(const char* tool, int clicks = 1) {
    PaletteRow* row = paletteRow(tool);
    ASSERT_TRUE(row) << tool;
    if (clicks == 2) QTest::mouseDClick(row, Qt::LeftButton);
    else QTest::mouseClick(row, Qt::LeftButton);
    ASSERT_TRUE(until([&] { return toolShown(); })) << tool;
  }

  // What says a tool is active: the canvas's crosshair and the tool's hint over the canvas.
  bool toolShown() const {
    const auto* hint = window().findChild<QWidget*>(QStringLiteral("tool.hint"));
    const auto* text = window().findChild<QLabel*>(QStringLiteral("tool.hint.text"));
    return canvas() && canvas()->cursor().shape() == Qt::CrossCursor && hint && hint->isVisible() && text &&
           !text->text().isEmpty();
  }
  bool toolGone() const {
    const auto* hint = window().findChild<QWidget*>(QStringLiteral("tool.hint"));
    return canvas() && canvas()->cursor().shape() != Qt::CrossCursor && hint && !hint->isVisible();
  }
  QString hintText() const {
    const auto* text = window().findChild<QLabel*>(QStringLiteral("tool.hint.text"));
    return text ? text->text() : QString();
  }
  QString noticeText() const {
    const auto* text = window().findChild<QLabel*>(QStringLiteral("notice.text"));
    return text && text->isVisible() ? text->text() : QString();
  }

  // With the table tool active: a click at a diagram point. The name field opens over the new
  // table; Escape keeps its first name. Answers the new table's shape.
  QString clickTable(QPointF at) {
    const std::size_t before = canvas()->scene().shapes.size();
    QSet<QString> had;
    for (const SceneShape& s : canvas()->scene().shapes) had << s.id;
    clickAt(at);
    EXPECT_TRUE(until([&] { return canvas() && canvas()->scene().shapes.size() > before && canvas()->renameField(); }))
        << why();
    QString made;
    for (const SceneShape& s : canvas()->scene().shapes)
      if (!had.contains(s.id) && s.type == u"DBTable") made = s.id;
    QLineEdit* field = canvas()->renameField();
    if (!field) return made;
    EXPECT_TRUE(until([&] { return QApplication::focusWidget() == field; }));
    chord(QKeySequence(Qt::Key_Escape));
    EXPECT_TRUE(until([&] { return canvas() && !canvas()->renameField(); }));
    EXPECT_TRUE(settled());
    return made;
  }
  QString placeTable(QPointF at) {
    pickTool("table");
    return clickTable(at);
  }

  // Two tables joined by a line, and a third put between them over the line: that table's shape
  // and the line's (empty on failure).
  std::pair<QString, QString> tableOverALine() {
    const QString left = placeTable(QPointF(150, 200));
    const QString right = placeTable(QPointF(700, 200));
    pickTool("one-many");
    clickAt(centreOf(left));
    EXPECT_TRUE(until([&] { return canvas()->toolMode() && canvas()->toolMode()->first; }));
    clickAt(centreOf(right));
    if (!relationshipsReach(1)) return {};
    const QString between = placeTable(QPointF(425, 200));
    QString line;
    for (const SceneShape& s : canvas()->scene().shapes)
      if (s.isConnector) line = s.id;
    return {between, line};
  }

  kestrova::Model stored() { return serverModel(projectOnServer()); }
  // The stored table of that name and its shape on the diagram shown.
  std::string tableId(const kestrova::Model& m, const QString& name) const {
    for (const std::string& id : m.elements.with("type", "DBTable"))
      if (kestrova::text(*m.elements.find(id), "name") == name.toStdString()) return id;
    return {};
  }
  const Json* shapeOf(const kestrova::Model& m, const std::string& element) const {
    for (const std::string& id : m.shapes.with("element", element)) return m.shapes.find(id);
    return nullptr;
  }
  // The stored relationships as (parent table, child table) elements.
  std::vector<std::pair<std::string, std::string>> relationships(const kestrova::Model& m) const {
    std::vector<std::pair<std::string, std::string>> out;
    for (const std::string& id : m.elements.with("type", "DBForeignKey")) {
      const Json& fk = *m.elements.find(id);
      out.emplace_back(kestrova::text(fk, "from"), kestrova::text(fk, "to"));
    }
    return out;
  }
  // The element a shape of the diagram shows.
  std::string elementOf(const kestrova::Model& m, const QString& shape) const {
    const Json* s = m.shapes.find(shape.toStdString());
    return s ? kestrova::text(*s, "element") : std::string();
  }
  bool relationshipsReach(std::size_t count) {
    return until([&] { return settled(100) && relationships(stored()).size() >= count; });
  }

  QPointF centreOf(const QString& shape) const {
    const SceneShape* s = canvas() ? canvas()->shapeById(shape) : nullptr;
    EXPECT_TRUE(s) << shape.toStdString();
    return s ? s->frame.center() : QPointF();
  }
  // Whether the canvas shows anything but paper inside a view rectangle.
  bool drawnIn(const QRectF& view) const {
    const QImage shown = canvas()->grab().toImage();
    const QColor paper = canvas()->scene().paper;
    for (int y = int(view.top()); y < int(view.bottom()); y += 2)
      for (int x = int(view.left()); x < int(view.right()); x += 2)
        if (shown.pixelColor(x, y) != paper) return true;
    return false;
  }
  // The colour the canvas shows at a view point.
  QColor shownAt(QPointF view) const { return canvas()->grab().toImage().pixelColor(view.toPoint()); }
};

bool near(double a, double b, double by = 2) { return std::abs(a - b) <= by; }
// Colours alike but for antialiasing.
bool alike(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 90;
}

} // namespace

TEST_F(PersonRoadCanvas, TheTableToolPlacesATableWhereClickedOnceOrUntilEscape) {
  startDrawing(QStringLiteral("Placing"));
  pickTool("table");
  EXPECT_FALSE(hintText().isEmpty());
  shot(QStringLiteral("canvas-tool-chosen"));

  // A click places the table there; its name is typed into the field over it, and a click
  // elsewhere on the canvas keeps it.
  const QPointF at(300, 200);
  const std::size_t before = canvas()->scene().shapes.size();
  clickAt(at);
  ASSERT_TRUE(until([&] { return canvas() && canvas()->scene().shapes.size() > before && canvas()->renameField(); })) << why();
  ASSERT_TRUE(until([&] { return QApplication::focusWidget() == canvas()->renameField(); }));
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("CUSTOMER")); // its text is selected: typing replaces it
  clickAt(QPointF(600, 500));
  ASSERT_TRUE(until([&] { return shapeLabelled(QStringLiteral("CUSTOMER")).has_value(); })) << why();
  ASSERT_TRUE(settled());
  // The server stores the table centred where the click was, and the canvas draws it there.
  const kestrova::Model m = stored();
  const Json* shape = shapeOf(m, tableId(m, QStringLiteral("CUSTOMER")));
  ASSERT_TRUE(shape);
  EXPECT_TRUE(near(kestrova::number(*shape, "x") + kestrova::number(*shape, "w") / 2, at.x()));
  EXPECT_TRUE(near(kestrova::number(*shape, "y") + kestrova::number(*shape, "h") / 2, at.y()));
  const SceneShape customer = *shapeLabelled(QStringLiteral("CUSTOMER"));
  EXPECT_TRUE(near(customer.frame.center().x(), at.x()) && near(customer.frame.center().y(), at.y()));
  EXPECT_TRUE(drawnIn(canvas()->toView(customer.frame)));
  // A single click on the tool made one table: the pointer is back.
  EXPECT_TRUE(until([&] { return toolGone(); }));
  EXPECT_FALSE(model().tool());
  shot(QStringLiteral("canvas-table-placed"));

  // A double click keeps the tool for one table after another, until Escape.
  pickTool("table", 2);
  const QString second = clickTable(QPointF(650, 200));
  EXPECT_TRUE(toolShown()) << "the kept tool stays";
  const QString third = clickTable(QPointF(300, 450));
  EXPECT_TRUE(toolShown());
  EXPECT_TRUE(drawnIn(canvas()->toView(canvas()->shapeById(second)->frame)));
  EXPECT_TRUE(drawnIn(canvas()->toView(canvas()->shapeById(third)->frame)));
  shot(QStringLiteral("canvas-tool-kept"));
  chord(QKeySequence(Qt::Key_Escape));
  EXPECT_TRUE(until([&] { return toolGone(); })) << "Escape leaves the tool";
  EXPECT_EQ(stored().elements.with("type", "DBTable").size(), 3u);
}

TEST_F(PersonRoadCanvas, TheSelectionRowHeadsThePaletteAndPuttingAnyToolDown) {
  startDrawing(QStringLiteral("Pointer"));
  PaletteRow* pointer = paletteRow("cursor");
  ASSERT_TRUE(pointer) << "every palette has the selection row";
  const QList<PaletteRow*> rows = window().findChildren<PaletteRow*>();
  ASSERT_FALSE(rows.isEmpty());
  EXPECT_EQ(rows.front(), pointer) << "it comes first";
  EXPECT_EQ(pointer->toolTip(), pointer->tool().label + QStringLiteral(" — Esc"));
  EXPECT_TRUE(pointer->on()) << "no tool: the pointer is the active row";
  auto* palette = find<QWidget>(window(), "palette");
  auto* bar = find<QWidget>(window(), "diagram.bar");
  ASSERT_TRUE(palette && bar);
  const auto* kind = find<QLabel>(*bar, "bar.icon");
  ASSERT_TRUE(kind);
  EXPECT_FALSE(kind->pixmap().isNull()) << "the diagram bar shows the kind's icon";

  // A tool picked once, then the pointer: the tool is put down and a click on the paper makes nothing.
  pickTool("table");
  EXPECT_FALSE(pointer->on());
  EXPECT_TRUE(paletteRow("table")->on());
  QTest::mouseClick(pointer, Qt::LeftButton);
  EXPECT_TRUE(until([&] { return toolGone(); })) << "the pointer puts the tool down";
  EXPECT_TRUE(pointer->on());
  EXPECT_FALSE(paletteRow("table")->on());
  clickAt(QPointF(300, 200));
  EXPECT_TRUE(settled());
  EXPECT_FALSE(canvas()->renameField()) << "nothing was placed";
  EXPECT_TRUE(stored().elements.with("type", "DBTable").empty());

  // A kept tool goes down too, and a double click on the pointer keeps nothing.
  pickTool("table", 2);
  ASSERT_TRUE(paletteRow("table")->kept());
  for (int clicks : {1, 2}) {
    if (clicks == 2) QTest::mouseDClick(pointer, Qt::LeftButton);
    else QTest::mouseClick(pointer, Qt::LeftButton);
    EXPECT_TRUE(until([&] { return toolGone(); })) << clicks;
    EXPECT_TRUE(pointer->on() && !pointer->kept()) << clicks;
    EXPECT_FALSE(paletteRow("table")->on()) << clicks;
  }

  // The palette and the diagram bar in both themes, from the toolbar's theme button
  // (system, light, dark in turn).
  for (const char* theme : {"light", "dark"}) {
    for (int turns = 0; model().account().theme() != QLatin1String(theme) && turns < 3; ++turns) click("theme");
    ASSERT_EQ(model().account().theme(), QLatin1String(theme));
    pickTool("one-many", 2); // a kept tool shows its pin beside the pointer's row
    shot(QStringLiteral("palette-") + QLatin1String(theme), palette);
    shot(QStringLiteral("diagram-bar-") + QLatin1String(theme), bar);
    QTest::mouseClick(paletteRow("cursor"), Qt::LeftButton);
    EXPECT_TRUE(until([&] { return toolGone(); }));
    shot(QStringLiteral("palette-pointer-") + QLatin1String(theme), palette);
  }
}

TEST_F(PersonRoadCanvas, AreaAndStrokeToolsDrawWhatWasDraggedOut) {
  startDrawing(QStringLiteral("Drawings"));
  const auto drawings = [&](const char* figure) {
    std::vector<Json> out;
    const kestrova::Model m = stored();
    for (const auto& [id, shape] : m.shapes.rows())
      if (kestrova::text(shape, "draw") == figure) out.push_back(shape);
    return out;
  };

  // A rectangle dragged out from its top-left to its bottom-right corner.
  pickTool("draw-rect");
  dragOn(QPointF(100, 100), QPointF(260, 180), {}, [&] { shot(QStringLiteral("canvas-area-dragging")); });
  ASSERT_TRUE(until([&] { return settled(100) && drawings("rect").size() == 1; })) << why();
  const Json rect = drawings("rect").front();
  EXPECT_TRUE(near(kestrova::number(rect, "x"), 100) && near(kestrova::number(rect, "y"), 100));
  EXPECT_TRUE(near(kestrova::number(rect, "w"), 160) && near(kestrova::number(rect, "h"), 80));

  // A freehand stroke keeps the points the pointer passed.
  pickTool("pencil");
  dragOn(QPointF(100, 300), QPointF(300, 360));
  ASSERT_TRUE(until([&] { return settled(100) && drawings("free").size() == 1; })) << why();
  EXPECT_GE(drawings("free").front()["path"].size(), 5u);

  // A line dragged up and to the left runs from the press to the release.
  pickTool("draw-line");
  dragOn(QPointF(500, 400), QPointF(400, 300));
  ASSERT_TRUE(until([&] { return settled(100) && drawings("line").size() == 1; })) << why();
  const Json line = drawings("line").front();
  const Json& path = line["path"];
  ASSERT_EQ(path.size(), 2u);
  const double x = kestrova::number(line, "x"), y = kestrova::number(line, "y");
  EXPECT_TRUE(near(x + path[0][0].get<double>(), 500) && near(y + path[0][1].get<double>(), 400)) << line.dump();
  EXPECT_TRUE(near(x + path[1][0].get<double>(), 400) && near(y + path[1][1].get<double>(), 300)) << line.dump();
  EXPECT_TRUE(until([&] { return toolGone(); }));
  shot(QStringLiteral("canvas-drawings"));
}

TEST_F(PersonRoadCanvas, TwoTablesAreJoinedByClickingOrDraggingFromOneToTheOther) {
  startDrawing(QStringLiteral("Joining"));
  const QString parent = placeTable(QPointF(200, 150));
  const QString child = placeTable(QPointF(650, 150));
  const auto parentAt = [&] { return centreOf(parent); };
  const auto childAt = [&] { return centreOf(child); };
  const kestrova::Model tables = stored();
  const std::pair<std::string, std::string> joined{elementOf(tables, parent), elementOf(tables, child)};

  // The tool, a click on the parent (its hint then asks for the child), a click on the child.
  pickTool("one-many");
  const QString first = hintText();
  clickAt(parentAt());
  ASSERT_TRUE(until([&] { return hintText() != first && canvas()->toolMode() && canvas()->toolMode()->first; }));
  QTest::mouseMove(canvas(), canvas()->toView(childAt()).toPoint());
  shot(QStringLiteral("canvas-connect-first-end"));
  clickAt(childAt());
  ASSERT_TRUE(relationshipsReach(1)) << why();
  EXPECT_EQ(relationships(stored()).back(), joined);
  EXPECT_TRUE(until([&] { return toolGone(); }));
  const auto connectors = [&] {
    return std::count_if(canvas()->scene().shapes.begin(), canvas()->scene().shapes.end(),
                         [](const SceneShape& s) { return s.isConnector; });
  };
  EXPECT_TRUE(until([&] { return connectors() == 1; })) << "the canvas draws the line";

  // The tool and a drag from the parent to the child: joined, and the parent did not move.
  const QPointF parentBefore = parentAt();
  pickTool("one-many");
  dragOn(parentAt(), childAt(), {}, [&] { shot(QStringLiteral("canvas-connect-dragging")); });
  ASSERT_TRUE(relationshipsReach(2)) << why();
  EXPECT_EQ(relationships(stored()).back(), joined);
  EXPECT_EQ(parentAt(), parentBefore);
  // A person picks the two tables once the new line shows: until then its answer may still
  // choose it.
  EXPECT_TRUE(until([&] { return toolGone() && connectors() == 2; })) << "the canvas draws the second line";

  // Insert ▸ 1:N with both tables chosen chooses the tool; a click on each joins them.
  clickAt(parentAt());
  clickAt(childAt(), Qt::ShiftModifier);
  ASSERT_TRUE(until([&] { return canvas()->chosen().size() == 2; }));
  menu("insert.oneMany");
  ASSERT_TRUE(until([&] { return toolShown(); }));
  clickAt(parentAt());
  ASSERT_TRUE(until([&] { return canvas()->toolMode() && canvas()->toolMode()->first; }));
  clickAt(childAt());
  ASSERT_TRUE(relationshipsReach(3)) << why();

  // Its chord does the same.
  chord(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
  ASSERT_TRUE(until([&] { return toolShown(); }));
  clickAt(parentAt());
  ASSERT_TRUE(until([&] { return canvas()->toolMode() && canvas()->toolMode()->first; }));
  clickAt(childAt());
  ASSERT_TRUE(relationshipsReach(4)) << why();
  EXPECT_TRUE(until([&] { return connectors() == 4; }));
  shot(QStringLiteral("canvas-joined"));

  // Where the tool cannot join, a notice says why.
  pickTool("one-many");
  clickAt(QPointF(420, 500));
  EXPECT_TRUE(until([&] { return noticeText().contains(QStringLiteral("이을 수 없는")); })) << noticeText().toStdString();
  shot(QStringLiteral("canvas-connect-refused"));
  chord(QKeySequence(Qt::Key_Escape));
  EXPECT_TRUE(until([&] { return toolGone(); }));
  EXPECT_EQ(relationships(stored()).size(), 4u);
}

TEST_F(PersonRoadCanvas, ADraggedTableShowsThePreviewAndStaysWhereDroppedWhileTheOthersKeepTheirPlaces) {
  startDrawing(QStringLiteral("Dragging"));
  const QString moved = placeTable(QPointF(250, 200));
  const QString still = placeTable(QPointF(600, 420));
  const QRectF movedView = canvas()->toView(canvas()->shapeById(moved)->frame);
  const QRectF stillView = canvas()->toView(canvas()->shapeById(still)->frame);
  const double scale = canvas()->state().scale;
  const auto storedFrame = [&](const QString& shape) {
    const kestrova::Model m = stored();
    const Json& s = *m.shapes.find(shape.toStdString());
    return QRectF(kestrova::number(s, "x"), kestrova::number(s, "y"), kestrova::number(s, "w"), kestrova::number(s, "h"));
  };
  const QRectF movedBefore = storedFrame(moved), stillBefore = storedFrame(still);

  // Up and to the left, past the diagram's top-left corner: its box grows that way.
  const QPointF from = movedView.center(), by(-180, -150);
  bool previewed = false;
  dragOn(canvas()->toScene(from), canvas()->toScene(from + by * scale), {}, [&] {
    // The preview follows the pointer: its last step draws the table under it.
    previewed = until([&] {
      if (!canvas()->preview()) return false;
      for (const SceneShape& s : canvas()->preview()->shapes)
        if (s.id == moved) return near(canvas()->toView(s.frame).center().x(), (from + by * scale).x(), 3);
      return false;
    });
    ASSERT_TRUE(previewed) << "no preview of the last step reached the canvas";
    EXPECT_TRUE(drawnIn(movedView.translated(by * scale)));
    // It stays the chosen one.
    EXPECT_EQ(canvas()->chosen(), QStringList{moved});
    EXPECT_EQ(canvas()->state().selected, moved);
    shot(QStringLiteral("canvas-drag-preview"));
  });
  ASSERT_TRUE(previewed);
  ASSERT_TRUE(until([&] { return settled(100) && storedFrame(moved) != movedBefore; })) << why();
  const QRectF movedAfter = storedFrame(moved);
  EXPECT_TRUE(near(movedAfter.left() - movedBefore.left(), by.x(), 1)) << movedAfter.left();
  EXPECT_TRUE(near(movedAfter.top() - movedBefore.top(), by.y(), 1)) << movedAfter.top();
  EXPECT_EQ(storedFrame(still), stillBefore);

  // On the canvas drawn afterwards the table is where it was dropped, the other where it was,
  // and the dropped table is still chosen.
  ASSERT_TRUE(until([&] { return canvas() && !canvas()->preview() && canvas()->shapeById(moved)->frame == movedAfter; }));
  const QRectF droppedView = canvas()->toView(canvas()->shapeById(moved)->frame);
  const QRectF stillNow = canvas()->toView(canvas()->shapeById(still)->frame);
  EXPECT_TRUE(near(droppedView.left(), movedView.left() + by.x() * scale) && near(droppedView.top(), movedView.top() + by.y() * scale))
      << "dropped at " << droppedView.left() << "," << droppedView.top();
  EXPECT_TRUE(near(stillNow.left(), stillView.left(), 1) && near(stillNow.top(), stillView.top(), 1))
      << "the other table jumped to " << stillNow.left() << "," << stillNow.top();
  EXPECT_EQ(canvas()->state().selected, moved);
  EXPECT_TRUE(drawnIn(droppedView)) << "the table is drawn where dropped";
  ASSERT_FALSE(movedView.intersects(droppedView.adjusted(-8, -8, 8, 8)));
  EXPECT_FALSE(drawnIn(movedView)) << "the table is still drawn where it was";
  shot(QStringLiteral("canvas-dropped"));
}

TEST_F(PersonRoadCanvas, AClickInsideATablePicksTheTable) {
  startDrawing(QStringLiteral("Picking"));
  const auto made = tableOverALine();
  const QString between = made.first, line = made.second;
  ASSERT_FALSE(between.isEmpty() || line.isEmpty());
  const SceneShape middle = *canvas()->shapeById(between);

  // Everywhere inside the table a click picks the table; only within reach of the line's own
  // path a click picks the line.
  const QRectF inside = canvas()->toView(middle.frame).adjusted(4, 4, -4, -4);
  const auto lineNear = [&](QPointF view) { return canvas()->lineAt(view).has_value(); };
  int tried = 0;
  for (double fx : {0.15, 0.5, 0.85})
    for (double fy : {0.2, 0.8}) {
      const QPointF p(inside.left() + inside.width() * fx, inside.top() + inside.height() * fy);
      if (lineNear(p)) continue;
      ++tried;
      QTest::mouseClick(canvas(), Qt::LeftButton, {}, p.toPoint());
      EXPECT_TRUE(until([&] { return model().selectedShape() == middle.id; })) << "at " << fx << "," << fy;
      QTest::mouseClick(canvas(), Qt::LeftButton, {}, QPoint(5, 5)); // empty canvas clears
      EXPECT_TRUE(until([&] { return !model().selectedShape(); }));
    }
  EXPECT_GE(tried, 4);
  shot(QStringLiteral("canvas-picked"));
}

// A line that runs under a table is hidden there: a press on the table where the line passes
// beneath takes the table (a drag moves it), and the line gets no bend; where the line shows, a
// press still takes the line.
TEST_F(PersonRoadCanvas, APressOnATableOverAHiddenLineTakesTheTable) {
  startDrawing(QStringLiteral("Hidden line"));
  const auto made = tableOverALine();
  const QString between = made.first, line = made.second;
  ASSERT_FALSE(between.isEmpty() || line.isEmpty());
  ASSERT_TRUE(until([&] { return canvas()->lines.contains(line); }));
  const QRectF middle = canvas()->shapeById(between)->frame;
  // The point of the line's path nearest to the table's centre, inside the table.
  const QList<QPointF> path = canvas()->lines.value(line).points;
  ASSERT_GE(path.size(), 2);
  const int k = CanvasHit::nearestSegment(path, middle.center());
  const QPointF under = CanvasHit::nearestOnSegment(middle.center(), path[k], path[k + 1]);
  ASSERT_TRUE(middle.adjusted(4, 4, -4, -4).contains(under)) << "the line runs under the table";
  const auto storedPoints = [&] {
    const kestrova::Model m = stored();
    const Json* s = m.shapes.find(line.toStdString());
    return s ? s->value("points", Json::array()) : Json();
  };
  const Json pointsBefore = storedPoints();
  const auto framed = [&] {
    const kestrova::Model m = stored();
    const Json& s = *m.shapes.find(between.toStdString());
    return QPointF(kestrova::number(s, "x"), kestrova::number(s, "y"));
  };
  const QPointF tableBefore = framed();

  // A click there picks the table, not the line.
  clickAt(under);
  EXPECT_TRUE(until([&] { return model().selectedShape() == between; })) << "picked " << model().selectedShape().value_or(QString()).toStdString();
  // A drag from there moves the table and leaves the line's bends alone.
  dragOn(under, under + QPointF(0, 120));
  ASSERT_TRUE(until([&] { return settled(100) && framed() != tableBefore; })) << why();
  EXPECT_TRUE(near(framed().y() - tableBefore.y(), 120, 1)) << framed().y();
  EXPECT_EQ(storedPoints(), pointsBefore) << "the hidden line got a bend";
  shot(QStringLiteral("canvas-hidden-line"));

  // Where the line shows, between the tables, a press on its path picks the line.
  ASSERT_TRUE(until([&] { return canvas() && !canvas()->preview() && canvas()->shapeById(between)->frame != middle; }));
  const QList<QPointF> now = canvas()->lines.value(line).points;
  ASSERT_GE(now.size(), 2);
  QPointF open;
  for (int i = 0; i + 1 < now.size(); ++i) {
    const QPointF mid = (now[i] + now[i + 1]) / 2;
    bool covered = false;
    for (const SceneShape& s : canvas()->scene().shapes)
      covered = covered || (!s.isConnector && s.frame.adjusted(-8, -8, 8, 8).contains(mid));
    if (!covered) open = mid;
  }
  ASSERT_FALSE(open.isNull()) << "the line shows somewhere";
  clickAt(open);
  EXPECT_TRUE(until([&] { return model().selectedShape() == line; }));
}

TEST_F(PersonRoadCanvas, AnotherWindowsPointerAndSelectionAreDrawnAndThisPointerReachesIt) {
  // The member's server project, opened last time on another computer: after signing in it is on
  // the start page's recent list.
  launch();
  signUp();
  QFile file(sample);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const UploadedProject made = await(serverClient()->upload(file.readAll(), QStringLiteral("shared.vpp"), QStringLiteral("Shared")));
  await(serverClient()->openedProject(made.projectId)); // opened on another computer
  reopenFromStart(made.projectId);
  if (HasFatalFailure()) return;
  QString table;
  for (const SceneShape& s : canvas()->scene().shapes)
    if (s.type == u"DBTable" && table.isEmpty()) table = s.id;
  ASSERT_FALSE(table.isEmpty());
  const QString diagram = *model().diagramId();

  // The same member in another window: a live socket of its own on the project.
  struct Inbox {
    std::mutex mutex;
    std::vector<Json> presences;
  };
  auto inbox = std::make_shared<Inbox>();
  auto other = LiveSocket::live(*serverClient(), made.projectId, QStringLiteral("other-window"));
  other->setOnMessage([inbox](const Json& m) {
    if (m.value("t", "") != "presence") return;
    std::lock_guard lock(inbox->mutex);
    inbox->presences.push_back(m);
  });
  other->connect();
  const QPointF cursor = canvas()->toScene(canvas()->seen().center());
  ASSERT_TRUE(until([&] {
    other->send({{"t", "presence"}, {"diagramId", diagram.toStdString()}, {"selection", {table.toStdString()}},
                 {"editing", false}, {"cursor", {{"x", cursor.x()}, {"y", cursor.y()}}}});
    QTest::qWait(100);
    return !canvas()->peers().isEmpty() && canvas()->peers().front().cursor;
  })) << "the other window never showed up on the canvas";
  const Peer peer = canvas()->peers().front();
  EXPECT_EQ(peer.selection, QStringList{table});
  // Its pointer's arrow and the dashed frame around its selection, in its colour.
  const QImage shown = canvas()->grab().toImage();
  const QColor colour = CanvasHit::peerColor(peer.color);
  const QPoint tip = canvas()->toView(cursor).toPoint();
  EXPECT_TRUE(alike(shown.pixelColor(tip + QPoint(2, 8)), colour)) << "no pointer drawn";
  const QRectF around = canvas()->toView(canvas()->shapeById(table)->frame).adjusted(-5, -5, 5, 5);
  int framed = 0;
  for (int x = int(around.left()) + 2; x < int(around.right()) - 2; ++x)
    for (int dy = -1; dy <= 1; ++dy)
      if (alike(shown.pixelColor(x, qRound(around.bottom()) + dy), colour)) {
        ++framed;
        break;
      }
  EXPECT_GT(framed, 10) << "no frame drawn around the other window's selection";
  shot(QStringLiteral("canvas-peer"));

  // This window's pointer over the canvas reaches the other window as its presence.
  const QPointF here = canvas()->toScene(canvas()->seen().center() + QPointF(60, 40));
  QTest::mouseMove(canvas(), canvas()->toView(here).toPoint());
  EXPECT_TRUE(until([&] {
    std::lock_guard lock(inbox->mutex);
    for (const Json& p : inbox->presences)
      if (p.contains("cursor") && p["cursor"].is_object() && near(p["cursor"].value("x", 0.0), here.x()) &&
          near(p["cursor"].value("y", 0.0), here.y()))
        return true;
    return false;
  }));
  other->close();
}
