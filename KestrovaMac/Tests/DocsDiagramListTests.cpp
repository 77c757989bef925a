// The diagram-list column on the real core: sections by kind or by model with their counts, the
// filter, folding that survives a mode switch, the chosen row bound to the window's diagram, the
// description button of a described diagram, and the row menu's entries.
#include "WindowTestSupport.h"

#include "Docs/DiagramList.h"
#include "Docs/DiagramSections.h"
#include "SampleProject.h"
#include "Views/FoldedColumn.h"

#include "KestrovaServer/Words.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

using namespace WindowTest;

namespace {

// The name doubles as the id, so two cases with the same name also share an id. Text goes through
// fromUtf8 because names and filters here include Korean.
CoreEngine::DiagramInfo diagram(const char* name, const char* type, const char* path) {
  CoreEngine::DiagramInfo d;
  d.id = QString::fromUtf8(name);
  d.name = QString::fromUtf8(name);
  d.type = QString::fromUtf8(type);
  d.path = QString::fromUtf8(path);
  return d;
}

// Each test gets a project file written with one described diagram, reopened through the model,
// and a visible list over it. The list is built on *m, so m is declared first and outlives it.
class List : public Fixture {
protected:
  void SetUp() override {
    Fixture::SetUp();
    auto project = kestrova::sampleProject();
    // The id is looked up by the diagram's name; SetUp stops below if the sample has no diagram so
    // named.
    for (const auto* d : project.diagrams.ordered())
      if ((*d)["name"] == "도메인 클래스") described = QString::fromStdString((*d)["id"].get<std::string>());
    ASSERT_FALSE(described.isEmpty());
    // Filing a document under the diagram's own id is what makes it described. It has to go in
    // before the project is written, since the model only sees the file.
    project.documents.put({{"id", described.toStdString()}, {"text", "# 도메인"}});
    const QString path = files.filePath(QStringLiteral("listed.vpp"));
    ASSERT_TRUE(writeBytes(path, RealCore::projectFile(project)));
    m = window();
    run(m->openLocal(path));
    ASSERT_TRUE(m->opened()) << m->error().value_or(QString()).toStdString();
    // Two at least, so that the first and last diagram differ and one undescribed row is left
    // beside the described one.
    ASSERT_GE(m->opened()->diagrams.size(), 2);
    view = std::make_unique<DiagramList>(*m, [this](const WindowTarget&) { ++windowsOpened; });
    view->resize(320, 700);
    // Clicks need laid-out rows, and docButton relies on isVisible, which is false for children of
    // a window that isn't shown.
    view->show();
    // Borrowed from the view, so it dangles once TearDown resets the view.
    rows = view->list();
  }
  void TearDown() override {
    // The list goes before the base class takes down what the model stands on.
    view.reset();
    Fixture::TearDown();
  }

  // Walks the model, not the view, so rows inside folded sections count as shown and only the
  // filter takes rows away.
  QStringList shownIds() const {
    QStringList out;
    const auto* model = rows->model();
    for (int s = 0; s < model->rowCount(); ++s)
      for (int r = 0; r < model->rowCount(model->index(s, 0)); ++r)
        out << model->index(r, 0, model->index(s, 0)).data(DiagramSections::IdRole).toString();
    return out;
  }
  // Asks the view, unlike shownIds: the sections open right now, in row order. A section the
  // filter removed is in neither state and is left out.
  QStringList expandedKeys() const {
    QStringList out;
    for (int s = 0; s < rows->model()->rowCount(); ++s)
      if (rows->isExpanded(rows->model()->index(s, 0))) out << rows->model()->index(s, 0).data(DiagramSections::KeyRole).toString();
    return out;
  }
  // Gives an invalid index when no section has the key, for instance while the filter hides it.
  // toggle doesn't check for that, so pass a key that is listed.
  QModelIndex section(const QString& key) const {
    for (int s = 0; s < rows->model()->rowCount(); ++s)
      if (rows->model()->index(s, 0).data(DiagramSections::KeyRole) == key) return rows->model()->index(s, 0);
    return {};
  }
  // A click on a section's disclosure mark, at the row's leading edge.
  void toggle(const QModelIndex& at) {
    // visualRect starts after the indentation, so the mark lies to its left: with an indentation
    // of 20 and a left edge of 20 the click lands at x = 10. Nothing scrolls here, so the row must
    // already be in view.
    const QRect r = rows->visualRect(at);
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, QPoint(r.left() - rows->indentation() / 2, r.center().y()));
  }
  // Opens a row's menu with a secondary click and hands it to `look` while it is open.
  void rowMenu(const QString& id, std::function<void(QMenu&)> look) {
    const QModelIndex at = static_cast<DiagramSections*>(rows->model())->indexOf(id);
    ASSERT_TRUE(at.isValid());
    // Besides scrolling, this opens a folded section around the row; without it visualRect could
    // be empty and the click would miss.
    rows->scrollTo(at);
    bool seen = false;
    // Queued before the event is sent, because sendEvent comes back only after the menu has
    // closed; the timer fires inside the menu's own event loop, which is why `seen` can be set by
    // the time it is checked.
    QTimer::singleShot(0, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      seen = true;
      look(*menu);
      // Triggering an action from code leaves the menu open, and an open menu would keep sendEvent
      // from returning.
      if (menu->isVisible()) menu->close();
    });
    const QPoint point = rows->visualRect(at).center();
    // Sent to the viewport, as a scroll area takes its mouse input there, with the position in
    // both viewport and screen coordinates.
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, rows->viewport()->mapToGlobal(point));
    QApplication::sendEvent(rows->viewport(), &event);
    EXPECT_TRUE(seen) << "no menu opened";
  }
  // The description button shown on a row; buttons of rows made before are on their way out.
  QToolButton* docButton(const QString& id) const {
    // Deferred deletes are flushed by name because processing ordinary events may leave them
    // waiting, and findChildren would still return the old buttons under the same object name.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (auto* b : view->findChildren<QToolButton*>(QStringLiteral("diagram.doc.") + id))
      if (b->isVisible()) return b;
    return nullptr;
  }
  // Compares the whole text, the single "…" character included, and searches only the menu's top
  // level. Null means there is no such entry.
  static QAction* entry(QMenu& menu, const char* text) {
    for (QAction* a : menu.actions())
      if (a->text() == L(QString::fromUtf8(text))) return a;
    return nullptr;
  }

  QString described;
  std::unique_ptr<AppModel> m;
  std::unique_ptr<DiagramList> view;
  QTreeView* rows = nullptr;
  int windowsOpened = 0;
};

} // namespace

TEST(DiagramSections, FilterKeepsByNameKindLabelKindAndPath) {
  // Each row is made so that few fields can match: "Diagram" finds StateDiagram through its type
  // alone, as the label is Korean, while DocumentationCabinet has it nowhere. " " is not trimmed,
  // and since no field of that row holds a space, it is dropped.
  const struct {
    CoreEngine::DiagramInfo d;
    const char* filter;
    bool kept;
  } cases[] = {
      {diagram("Orders", "ERDiagram", ""), "", true},
      {diagram("Orders", "ERDiagram", ""), "ord", true},
      {diagram("Table", "ERDiagram", ""), "erd", true},           // the label "ERD" and the kind
      {diagram("Flow", "StateDiagram", ""), "Diagram", true},     // the kind identifier
      {diagram("Box", "DocumentationCabinet", ""), "Diagram", false},
      {diagram("Orders", "ERDiagram", "Shop/Sales"), "sales", true}, // the model path
      {diagram("Orders", "ERDiagram", ""), "zzz", false},
      {diagram("Orders", "ERDiagram", ""), " ", false},            // spaces are a filter too
      {diagram("주문", "ClassDiagram", ""), "클래스", true},        // the kind's label
  };
  for (const auto& c : cases) EXPECT_EQ(DiagramSections::matches(c.d, QString::fromUtf8(c.filter)), c.kept) << c.d.name.toStdString() << " / " << c.filter;
}

TEST_F(List, SectionsCountTheirRowsAndTheChosenRowIsTheWindowsDiagram) {
  EXPECT_EQ(shownIds().size(), m->opened()->diagrams.size());
  for (int s = 0; s < rows->model()->rowCount(); ++s) {
    const QModelIndex sec = rows->model()->index(s, 0);
    // Column 1 of a section row holds the count as text, compared with the section's actual
    // children.
    EXPECT_EQ(rows->model()->index(s, 1).data().toString(), QString::number(rows->model()->rowCount(sec)));
  }
  // A click on another row shows that diagram; the window's diagram moves the chosen row.
  const QString other = m->opened()->diagrams.last().id;
  // If the last diagram were already the window's, the click below would prove nothing.
  ASSERT_NE(m->diagramId(), other);
  const QModelIndex at = static_cast<DiagramSections*>(rows->model())->indexOf(other);
  rows->scrollTo(at);
  QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualRect(at).center());
  EXPECT_EQ(m->diagramId(), other);
  const QString first = m->opened()->diagrams.first().id;
  // The opposite direction: the model changes and the row follows. Moving the row must not be
  // taken for a click and write an id back.
  m->setDiagramId(first);
  EXPECT_EQ(rows->currentIndex().data(DiagramSections::IdRole).toString(), first);
  EXPECT_EQ(m->diagramId(), first) << "following the window never chooses another diagram";

  // The filter narrows the rows and their counts; the bar's count stays the whole project's.
  auto* filter = view->findChild<QLineEdit*>(QStringLiteral("filter.diagrams"));
  // Typed key by key, so the field must be cleared before the next filter or it would read
  // "zzzzerd".
  QTest::keyClicks(filter, QStringLiteral("zzzz"));
  EXPECT_EQ(rows->model()->rowCount(), 0);
  filter->clear();
  QTest::keyClicks(filter, QStringLiteral("erd"));
  const QStringList kept = shownIds();
  EXPECT_LT(kept.size(), m->opened()->diagrams.size());
  // Checks containment, not equality, because a diagram of another kind may also match "erd" by
  // its name or path.
  for (const auto& d : m->opened()->diagrams)
    if (d.type == QStringLiteral("ERDiagram")) EXPECT_TRUE(kept.contains(d.id)) << d.name.toStdString();
  filter->clear();
  EXPECT_EQ(shownIds().size(), m->opened()->diagrams.size());

  view->findChild<FoldColumnButton*>(QStringLiteral("column.list.fold"))->click();
  EXPECT_FALSE(m->listShown());
}

TEST_F(List, FoldingKeepsEachModesSectionsAndFoldAllFoldsWhatTheFilterHides) {
  auto* byModel = view->findChild<QAbstractButton*>(QStringLiteral("diagrams.mode.1"));
  auto* byKind = view->findChild<QAbstractButton*>(QStringLiteral("diagrams.mode.0"));
  auto* foldAll = view->findChild<QToolButton*>(QStringLiteral("diagrams.fold"));
  auto* unfold = view->findChild<QToolButton*>(QStringLiteral("diagrams.unfold"));
  auto* filter = view->findChild<QLineEdit*>(QStringLiteral("filter.diagrams"));
  ASSERT_TRUE(byModel && byKind && foldAll && unfold && filter);

  QTest::mouseClick(byModel, Qt::LeftButton);
  ASSERT_TRUE(m->listByModel());
  // Section keys carry their mode as a prefix, so folds of both modes can be kept together without
  // clashing.
  const QString modelKey = rows->model()->index(0, 0).data(DiagramSections::KeyRole).toString();
  ASSERT_TRUE(modelKey.startsWith(QStringLiteral("model:")));
  toggle(section(modelKey));
  EXPECT_FALSE(expandedKeys().contains(modelKey));
  QTest::mouseClick(byKind, Qt::LeftButton);
  EXPECT_FALSE(m->listByModel());
  EXPECT_EQ(expandedKeys().size(), rows->model()->rowCount()) << "the other mode's folds do not fold this one";
  QTest::mouseClick(byModel, Qt::LeftButton);
  EXPECT_FALSE(expandedKeys().contains(modelKey)) << "a mode switched away and back keeps its folds";

  // Expand all clears both modes; fold all, under a filter, folds the hidden sections too.
  QTest::mouseClick(unfold, Qt::LeftButton);
  EXPECT_TRUE(view->folded().isEmpty());
  QTest::mouseClick(byKind, Qt::LeftButton);
  QTest::keyClicks(filter, QStringLiteral("erd"));
  // Taken while the filter is on, to show after clearing that it really hid some sections.
  const int filtered = rows->model()->rowCount();
  QTest::mouseClick(foldAll, Qt::LeftButton);
  // Counted against the keys of all diagrams, not the rows in sight: if the filter leaves 1 of 5
  // kind sections, folded() must still hold 5. The unfold before it emptied the set, so no model
  // keys are mixed in.
  EXPECT_EQ(view->folded().size(), m->opened()->diagrams.size() > 0 ? DiagramSections::keys(m->opened()->diagrams, false).size() : 0);
  filter->clear();
  EXPECT_GT(rows->model()->rowCount(), filtered);
  EXPECT_TRUE(expandedKeys().isEmpty()) << "sections the filter hid come back folded, the shown diagram's too";
  // From all folded, one toggle opens that section alone.
  toggle(rows->model()->index(0, 0));
  EXPECT_EQ(expandedKeys().size(), 1);
}

TEST_F(List, ADescribedRowHasItsButtonAndTheMenuFollowsTheRights) {
  for (const QString& id : shownIds()) EXPECT_EQ(docButton(id) != nullptr, id == described) << id.toStdString();
  auto* button = docButton(described);
  ASSERT_TRUE(button);
  // The description must start hidden for the click's effect to show; it is hidden again before
  // the menu's entry is tried.
  ASSERT_FALSE(m->docShown());
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_TRUE(m->docShown());
  EXPECT_EQ(m->diagramId(), described);

  // Not in edit mode: an undescribed diagram's "write" is off, the described one's "show" is on;
  // rename and delete follow canEdit; a local project has no window of its own to open.
  QString plain;
  // Ends as the last undescribed row, which exists because SetUp demands two diagrams and
  // describes one.
  for (const QString& id : shownIds())
    if (id != described) plain = id;
  m->setDocShown(false);
  rowMenu(plain, [&](QMenu& menu) {
    ASSERT_TRUE(entry(menu, "설명서 쓰기"));
    EXPECT_FALSE(entry(menu, "설명서 쓰기")->isEnabled());
    EXPECT_EQ(entry(menu, "이름 바꾸기…")->isEnabled(), m->canEdit());
    EXPECT_EQ(entry(menu, "다이어그램만")->isEnabled(), m->canEdit());
    EXPECT_EQ(entry(menu, "새 창에서 열기")->isEnabled(), m->newWindowTarget(plain).has_value());
  });
  rowMenu(described, [&](QMenu& menu) {
    QAction* show = entry(menu, "설명서 보기");
    ASSERT_TRUE(show);
    EXPECT_TRUE(show->isEnabled());
    show->trigger();
  });
  EXPECT_TRUE(m->docShown());
  EXPECT_EQ(m->diagramId(), described);

  m->setEditing(true);
  // Editing may be refused, so the model is asked whether it took effect; if not, the writing
  // entries are not tried.
  if (m->canEdit() && m->editing()) {
    rowMenu(plain, [&](QMenu& menu) {
      ASSERT_TRUE(entry(menu, "설명서 쓰기"));
      EXPECT_TRUE(entry(menu, "설명서 쓰기")->isEnabled());
      entry(menu, "이름 바꾸기…")->trigger();
    });
    // The entry renames nothing itself; it asks for a dialog named by the diagram's id.
    EXPECT_EQ(m->dialog(), QStringLiteral("renameDiagram:") + plain);
  }
}

TEST_F(List, WithoutAProjectTheHeaderIsOffAndTheCountIsNought) {
  // A second model on the fixture's account with nothing opened in it; the fixture's own project
  // stays open beside it.
  AppModel closed(*account);
  DiagramList bare(closed, {});
  bare.show();
  for (const char* id : {"diagrams.mode.0", "diagrams.mode.1"})
    EXPECT_FALSE(bare.findChild<QAbstractButton*>(QString::fromLatin1(id))->isEnabled()) << id;
  EXPECT_FALSE(bare.findChild<QToolButton*>(QStringLiteral("diagrams.fold"))->isEnabled());
  // Hiding the column doesn't depend on a project, so this button stays on while the others are
  // off.
  EXPECT_TRUE(bare.findChild<FoldColumnButton*>(QStringLiteral("column.list.fold"))->isEnabled());
  // Set after the list is shown, so the empty page has to pick up a later change of error.
  closed.setError(QStringLiteral("읽을 수 없는 파일"));
  auto* empty = bare.findChild<QWidget*>(QStringLiteral("diagrams.empty"));
  ASSERT_TRUE(empty);
  bool said = false;
  // Any label on the empty page may carry the text; its place isn't fixed.
  for (auto* label : empty->findChildren<QLabel*>()) said |= label->text() == QStringLiteral("읽을 수 없는 파일");
  EXPECT_TRUE(said);
}
