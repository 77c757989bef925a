// A person's road through automatic arrangement: Diagram ▸ Arrange ▸ tables on a 60-table ER
// diagram lays the tables out in layers clear of each other and of their lines, as one revision
// the server stores; arranging again says so and stores nothing; undo puts the tables back.
#include "PersonRoad.h"

#include "Executor.h"
#include "Layout.h"
#include "ModelBuilder.h"
#include "ProjectFile.h"
#include "NativeSql.h"

#include <QFile>
#include <QMenu>
#include <QToolButton>

namespace {

using kestrova::Json;

// The helpers read the outcome from what the server stores, not from the window, so a test passes
// only when an arrangement was really sent and kept.
class PersonRoadArrange : public PersonRoad {
protected:
  // A project of 60 tables heaped onto one ER diagram, each referring to one or two earlier ones.
  QString heapedProject() {
    // The project is built in memory and written to the test's temporary folder, so it enters
    // through the open panel like a person's own file. The step that opens the file is an EXPECT
    // because ASSERT returns without a value and cannot stand in a function that returns one.
    kestrova::ModelBuilder b("heap");
    const std::string root = b.model("m");
    const std::string diagram = b.diagram("ERDiagram", "heap", root);
    std::vector<std::string> ids, shapes;
    for (int i = 0; i < 60; ++i) {
      ids.push_back(b.table(root, "t" + std::to_string(i), {{"id", 27, {}, {}, true, false}, {"name", 27}}));
      // The remainders fold 60 positions into a 700 by 500 area, so tables land on each other: t0
      // stands at (0, 0) and t19 at (703 % 700, 1007 % 500) = (3, 7). The undo check needs such
      // overlaps.
      shapes.push_back(b.placeTable(diagram, ids.back(), (i * 37) % 700, (i * 53) % 500));
    }
    for (int i = 1; i < 60; ++i) {
      const int p = (i * 7) % i;
      b.line(diagram, b.foreignKey(ids[p], ids[i]), shapes[p], shapes[i]);
    }
    const QString path = dir.filePath(QStringLiteral("heap.vpp"));
    const std::vector<uint8_t> bytes = b.bytes();
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    return path;
  }

  // The id is asked for anew at every use, because a working copy with its own id may appear with
  // the first edit. Some project must be open.
  QString projectOnServer() const { return model().scratch ? model().scratch->id : model().opened()->id; }
  qint64 storedRevision() { return await(serverClient()->projectFile(projectOnServer())).revision(); }

  // The stored diagram as the geometry checks see it: boxes at their drawn sizes, lines by their ends.
  struct Drawn {
    std::vector<kestrova::layout::Box> boxes;
    // Each link holds indexes into boxes, and routes[k] holds the points of links[k].
    std::vector<kestrova::layout::Link> links;
    std::vector<std::vector<kestrova::layout::Pt>> routes;
  };
  // Takes positions from the stored shapes but widths and heights from the tidy operation's own
  // preparation, so the checks measure the boxes with sizes the arrangement code works out itself.
  static Drawn drawn(const kestrova::Model& m) {
    Drawn d;
    const std::string diagram = kestrova::erDiagram(m);
    const Json sizes = kestrova::operations().at("tidy").prepare(m, Json::array({diagram}), kestrova::approximateWidth)["sizes"];
    std::map<std::string, size_t> at;
    // Boxes are gathered before lines, since a link needs the index of both its ends; an id not
    // yet in the map would read as box 0. A shape with a "from" is a line.
    for (const Json* s : m.shapes.ordered()) {
      if (kestrova::text(*s, "diagram") != diagram || s->contains("from")) continue;
      const std::string id = kestrova::text(*s, "id");
      at[id] = d.boxes.size();
      d.boxes.push_back({kestrova::number(*s, "x"), kestrova::number(*s, "y"), sizes[id][0].get<double>(), sizes[id][1].get<double>()});
    }
    for (const Json* s : m.shapes.ordered()) {
      if (kestrova::text(*s, "diagram") != diagram || !s->contains("from")) continue;
      d.links.push_back({at[kestrova::text(*s, "from")], at[kestrova::text(*s, "to")]});
      std::vector<kestrova::layout::Pt> r;
      // A line without stored points still adds an empty route, which keeps routes in step with
      // links.
      for (const Json& p : s->value("points", Json::array())) r.push_back({p[0].get<double>(), p[1].get<double>()});
      d.routes.push_back(r);
    }
    return d;
  }
};

TEST_F(PersonRoadArrange, TablesAreArrangedOnceAsOneRevisionAndUndoPutsThemBack) {
  launch();
  signUp();
  openFile(heapedProject());
  click("toolbar.edit");
  ASSERT_TRUE(until([&] { return model().editing(); })) << model().notEditable().toStdString();
  // The first edit takes the project to the server as a working copy; its model is the heap.
  menu("diagram.arrange.tables");
  ASSERT_TRUE(until([&] { return model().notice() && model().notice()->contains(QStringLiteral("정리했습니다")); }))
      << why();
  // The notice shows in the window; the server may be read only once the edits have arrived there,
  // or the revision taken below could be too early.
  ASSERT_TRUE(settled());
  shot(QStringLiteral("arranged-60-tables"));
  const kestrova::Model arranged = serverModel(projectOnServer());
  const qint64 revision = storedRevision();
  const Drawn d = drawn(arranged);
  // One flag per box, used again for the heap after undo, so both readings must hold the same
  // number of tables.
  const std::vector<bool> open(d.boxes.size(), false);
  EXPECT_EQ(kestrova::layout::overlaps(d.boxes, open), 0);
  EXPECT_EQ(kestrova::layout::segmentsThroughBoxes(d.boxes, open, d.links, d.routes), 0);
  // Canvas y grows downwards and heapedProject draws each line from the referred table, so the
  // parent's bottom edge must be strictly less than the child's top.
  for (const auto& l : d.links) EXPECT_LT(d.boxes[l.from].bottom(), d.boxes[l.to].y) << "parent above child";

  // Again: nothing left to change, nothing stored.
  menu("diagram.arrange.tables");
  // The whole text is compared: the first run's notice cannot match it, so the wait ends only when
  // the second run has reported.
  ASSERT_TRUE(until([&] { return model().notice() == QStringLiteral("이미 정리돼 있습니다 — 바뀐 것이 없습니다."); })) << why();
  ASSERT_TRUE(settled());
  EXPECT_EQ(storedRevision(), revision);

  // Undo restores the heap.
  chord(QKeySequence(Qt::CTRL | Qt::Key_Z));
  // Undo is stored as a further revision, so the number rises above the arranged one instead of
  // returning to an older one.
  ASSERT_TRUE(until([&] { return storedRevision() > revision; })) << why();
  ASSERT_TRUE(settled());
  const Drawn back = drawn(serverModel(projectOnServer()));
  EXPECT_GT(kestrova::layout::overlaps(back.boxes, open), 0) << "the heap is back";
}

TEST_F(PersonRoadArrange, LinesAloneKeepEveryTableWhereItStands) {
  launch();
  signUp();
  openSampleForEditing();
  menu("diagram.arrange.lines");
  ASSERT_TRUE(until([&] { return model().notice() && model().notice()->contains(QStringLiteral("관계선을 정리했습니다")); }))
      << why();
  ASSERT_TRUE(settled());
  shot(QStringLiteral("arranged-lines"));
  const kestrova::Model stored = serverModel(projectOnServer());
  // Read straight from the sample file as the reference. The lambda returns a value, so it checks
  // with EXPECT.
  const kestrova::Model original = [&] {
    QFile f(sample);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    kestrova::NativeSqlDb db(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    return kestrova::readProject(db, "sample.vpp").model;
  }();
  for (const auto& [id, s] : original.shapes.rows()) {
    // Lines are skipped because their routes are what this command may change; every other shape,
    // on whichever diagram, must keep its exact position.
    if (s.contains("from")) continue;
    const Json* now = stored.shapes.find(id);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(kestrova::number(*now, "x"), kestrova::number(s, "x")) << id;
    EXPECT_EQ(kestrova::number(*now, "y"), kestrova::number(s, "y")) << id;
  }
}

TEST_F(PersonRoadArrange, TheDiagramBarArrangesAroundTheChosenTableWhichStaysPut) {
  launch();
  signUp();
  openSampleForEditing();
  const auto orders = shapeLabelled(QStringLiteral("orders"));
  ASSERT_TRUE(orders) << why();
  clickAt(QPointF(orders->frame.center().x(), orders->frame.top() + 8));
  // Proves that the click took this one table and nothing else, since the arrangement centres on
  // the selection.
  ASSERT_EQ(model().selectionShapes(), QStringList{orders->id}) << why();
  // The bar's menu opens as the button is pressed; its centred section reads the chosen table.
  QString header;
  // The answer runs again every 100 ms while the menu is visible; this flag keeps it from clicking
  // the item twice.
  bool chosen = false;
  answer<QMenu>("bar.arrange.menu", [&](QMenu& menu) {
    if (chosen) return;
    for (QAction* a : menu.actions()) {
      // Each titled separator replaces the last, so on reaching the item the header is the title
      // of the section it stands under.
      if (a->isSeparator() && !a->text().isEmpty()) header = a->text();
      if (a->text() == QStringLiteral("중심 기준 계층") && a->isEnabled()) {
        chosen = true;
        QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(a).center());
        return;
      }
    }
  });
  click("bar.arrange", window().findChild<QWidget*>(QStringLiteral("diagram.bar")));
  ASSERT_TRUE(until([&] { return chosen; })) << why();
  EXPECT_EQ(header, QStringLiteral("고른 테이블 중심"));
  ASSERT_TRUE(until([&] { return model().notice() && model().notice()->contains(QStringLiteral("중심으로 테이블 배치와 관계선을 정리했습니다")); }))
      << why();
  ASSERT_TRUE(settled());
  QFile f(sample);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  kestrova::NativeSqlDb db(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  // Copied by value, because the project that readProject returns is gone at the end of this
  // statement.
  const Json was = *kestrova::readProject(db, "sample.vpp").model.shapes.find(orders->id.toStdString());
  const kestrova::Model stored = serverModel(projectOnServer());
  const Json* centre = stored.shapes.find(orders->id.toStdString());
  ASSERT_NE(centre, nullptr);
  EXPECT_EQ(kestrova::number(*centre, "x"), kestrova::number(was, "x"));
  EXPECT_EQ(kestrova::number(*centre, "y"), kestrova::number(was, "y"));
}

} // namespace

// The bar's arrange menu with no table chosen: its section title asks for one, shown whole.
TEST_F(PersonRoadArrange, TheArrangeMenusSectionTitleIsShownWhole) {
  launch();
  signUp();
  openSampleForEditing();
  window().resize(1024, 700);
  QString header;
  int room = 0, needed = 0;
  answer<QMenu>("bar.arrange.menu", [&](QMenu& menu) {
    // A filled header means an earlier tick has already measured the menu.
    if (!header.isEmpty()) return;
    for (QAction* a : menu.actions())
      if (a->isSeparator() && !a->text().isEmpty()) {
        header = a->text();
        QFont bold = menu.font();
        bold.setBold(true);
        // Measured in bold, with the menu's own font, to compare with the width the menu gives
        // that row.
        needed = QFontMetrics(bold).horizontalAdvance(header);
        room = menu.actionGeometry(a).width();
      }
    menu.close();
  });
  // The bar is built again as the window takes its new size.
  ASSERT_TRUE(until([&] {
    // Looked up afresh on every poll, as a kept pointer could belong to a bar that has been
    // replaced.
    QWidget* bar = window().findChild<QWidget*>(QStringLiteral("diagram.bar"));
    return bar && bar->findChild<QWidget*>(QStringLiteral("bar.arrange"));
  })) << why();
  click("bar.arrange", window().findChild<QWidget*>(QStringLiteral("diagram.bar")));
  ASSERT_TRUE(until([&] { return !header.isEmpty(); })) << why();
  EXPECT_EQ(header, QStringLiteral("중심 테이블 — 테이블 하나를 고르세요"));
  // The 16 pixels are 8 for each side: a title 200 wide needs a row of at least 216.
  EXPECT_GE(room, needed + 16) << "the title with room on either side";
}
