/*
 * Shows the open project's diagrams as a filtered, sectioned tree and keeps it in step with the
 * window model. User actions mostly write to the model, whose change signals then come back to
 * fill(), follow(), placeholder() or docButtons() to refresh the view. fill() is the full refresh:
 * it picks the page, rebuilds the sections, restores their folding and then lets follow() select
 * the current diagram. The filling_ flag marks changes made by the code itself, so that the tree's
 * signals are not taken for the user's.
 */
#include "Docs/DiagramList.h"

#include "Docs/DiagramSections.h"
#include "KestrovaServer/Words.h"
#include "Views/EmptyState.h"
#include "Views/FilterBar.h"
#include "Views/AppIcons.h"
#include "Views/ColumnBand.h"
#include "Views/FoldedColumn.h"
#include "Views/IconBar.h"
#include "Views/Look.h"
#include "Views/MenuSection.h"
#include "Window/AppModel.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The values are indexes into pages_, so they must match the order in which the constructor adds
// the pages.
enum Page { emptyPage, busyPage, listPage };

// The two grouping modes, titles translated on first use.
const QList<IconBar::Item>& modes() {
  // The first value of each item is the id that comes back when it is selected; it is read as a
  // bool, true meaning grouped by model.
  static const QList<IconBar::Item> items = {
      {false, AppIcons::icon(QStringLiteral("square.grid.3x1.below.line.grid.1x2")),
       L(QStringLiteral("유형별 — ERD · 클래스 · 시퀀스 …"))},
      {true, AppIcons::icon(QStringLiteral("folder")), L(QStringLiteral("모델별 — 다이어그램이 든 모델 · 패키지"))}};
  return items;
}

QToolButton* bandButton(const QString& symbol, const QString& tip, const QString& id, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setAutoRaise(true);
  button->setIcon(AppIcons::icon(symbol));
  button->setToolTip(tip);
  // The button shows only an icon, so the tip also serves as the name for screen readers.
  button->setAccessibleName(tip);
  button->setObjectName(id);
  return button;
}

QWidget* busyView(QWidget* parent) {
  auto* page = new QWidget(parent);
  auto* stack = new QVBoxLayout(page);
  stack->addStretch(1);
  auto* spinner = new QProgressBar(page);
  // An equal minimum and maximum of 0 turns the bar into an endless busy indicator.
  spinner->setRange(0, 0);
  spinner->setTextVisible(false);
  spinner->setMaximumWidth(120);
  stack->addWidget(spinner, 0, Qt::AlignHCenter);
  auto* text = new QLabel(L(QStringLiteral("여는 중…")), page);
  text->setForegroundRole(QPalette::PlaceholderText);
  stack->addWidget(text, 0, Qt::AlignHCenter);
  stack->addStretch(1);
  return page;
}

} // namespace

DiagramList::DiagramList(AppModel& model, OpenWindow openWindow, ExportMenu exportMenu, QWidget* parent)
    : QWidget(parent), model_(model), openWindow_(std::move(openWindow)), exportMenu_(std::move(exportMenu)) {
  setObjectName(QStringLiteral("diagrams"));
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);

  QHBoxLayout* band = columnBand(this, stack);
  band->setSpacing(8);
  modes_ = new IconBar(modes(), model_.listByModel(), false, QStringLiteral("diagrams.mode"), this);
  band->addWidget(modes_);
  band->addStretch(1);
  fold_ = bandButton(QStringLiteral("rectangle.compress.vertical"), L(QStringLiteral("모두 접기")),
                     QStringLiteral("diagrams.fold"), this);
  unfold_ = bandButton(QStringLiteral("rectangle.expand.vertical"), L(QStringLiteral("펼치기")),
                       QStringLiteral("diagrams.unfold"), this);
  band->addWidget(fold_);
  band->addWidget(unfold_);
  band->addWidget(new FoldColumnButton(L(QStringLiteral("다이어그램 목록")), QStringLiteral("column.list.fold"),
                                       [this] { model_.setListShown(false); }));

  pages_ = new QStackedWidget(this);
  // This blank widget only holds index 0 until placeholder() replaces it.
  pages_->addWidget(new QWidget(pages_)); // the placeholder, made for the window's error text
  pages_->addWidget(busyView(pages_));
  sections_ = new DiagramSections(this);
  list_ = new QTreeView(pages_);
  list_->setObjectName(QStringLiteral("diagrams.list"));
  list_->setModel(sections_);
  list_->header()->hide();
  list_->header()->setStretchLastSection(false);
  list_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  list_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  list_->setIndentation(10);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setTextElideMode(Qt::ElideLeft); // the end of a long model path stays visible
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  // A double click on a section would otherwise fold or unfold it.
  list_->setExpandsOnDoubleClick(false);
  list_->setAutoScroll(false); // scrolling to the chosen row would unfold its section; follow() scrolls itself
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  list_->viewport()->setAutoFillBackground(false);
  list_->setAutoFillBackground(false);
  pages_->addWidget(list_);
  stack->addWidget(pages_, 1);

  count_ = new QLabel(this);
  count_->setFont(Look::digits(Look::font(Look::Text::caption)));
  count_->setForegroundRole(QPalette::PlaceholderText);
  auto* bar = new FilterBar(L(QStringLiteral("이름 · 유형 · 위치 검색")), QStringLiteral("filter.diagrams"), count_, this);
  filter_ = bar->field();
  stack->addWidget(bar);

  // The click only changes the model; the rows are regrouped when listByModelChanged comes back,
  // so a change made elsewhere takes the same path.
  connect(modes_, &IconBar::selected, this, [this](const QVariant& id) { model_.setListByModel(id.toBool()); });
  connect(fold_, &QToolButton::clicked, this, &DiagramList::foldAll);
  connect(unfold_, &QToolButton::clicked, this, &DiagramList::expandAll);
  connect(filter_, &QLineEdit::textChanged, this, &DiagramList::fill);
  // Folding by the user is remembered by section key, not by row, so it still fits after the
  // filter or the project has changed the rows. Expansion done by fill() is ignored, as it merely
  // replays folded_.
  connect(list_, &QTreeView::expanded, this, [this](const QModelIndex& at) {
    if (!filling_) folded_.remove(at.data(DiagramSections::KeyRole).toString());
  });
  connect(list_, &QTreeView::collapsed, this, [this](const QModelIndex& at) {
    if (!filling_) folded_.insert(at.data(DiagramSections::KeyRole).toString());
  });
  // Rows without an id leave the window's diagram alone. The comparison avoids setting an id that
  // the model already holds.
  connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& at) {
    if (filling_) return;
    const QString id = at.data(DiagramSections::IdRole).toString();
    if (!id.isEmpty() && model_.diagramId() != id) model_.setDiagramId(id);
  });
  connect(list_, &QTreeView::customContextMenuRequested, this, &DiagramList::menuAt);

  connect(&model, &AppModel::openedChanged, this, &DiagramList::fill);
  connect(&model, &AppModel::listByModelChanged, this, [this] {
    modes_->setSelection(model_.listByModel());
    fill();
  });
  connect(&model, &AppModel::diagramIdChanged, this, &DiagramList::follow);
  connect(&model, &AppModel::busyChanged, this, &DiagramList::placeholder);
  connect(&model, &AppModel::errorChanged, this, &DiagramList::placeholder);
  connect(&model, &AppModel::docIdsChanged, this, &DiagramList::docButtons);
  connect(&model, &AppModel::docShownChanged, this, &DiagramList::docButtons);
  // Brings the view up to the model's present state, since the signals connected above report only
  // later changes.
  fill();
}

void DiagramList::placeholder() {
  const auto& opened = model_.opened();
  if (!opened && !model_.busy()) {
    // The placeholder tells why a project failed to open.
    const QString why = model_.error().value_or(L(QStringLiteral("프로젝트를 열면 여기에 나옵니다")));
    // The reason is kept as a property on the page, so repeated busy or error signals with the
    // same text do not rebuild it.
    if (!empty_ || empty_->property("why").toString() != why) {
      QWidget* was = pages_->widget(emptyPage);
      empty_ = new EmptyState(QStringLiteral("rectangle.3.group"), L(QStringLiteral("다이어그램")), why, pages_);
      empty_->setObjectName(QStringLiteral("diagrams.empty"));
      empty_->setProperty("why", why);
      // The new page goes in at index 0 before the old one leaves, so the busy and list pages end
      // at indexes 1 and 2 again. removeWidget() does not delete the old page, hence the delete
      // that follows.
      pages_->insertWidget(emptyPage, empty_);
      pages_->removeWidget(was);
      delete was;
    }
  }
  // An open project wins over the busy state: its list stays visible while other work runs.
  pages_->setCurrentIndex(opened ? listPage : model_.busy() ? busyPage : emptyPage);
  headerEnabled();
}

void DiagramList::headerEnabled() {
  const bool open = model_.opened().has_value();
  modes_->setEnabled(open);
  fold_->setEnabled(open);
  unfold_->setEnabled(open);
}

// Rebuilds everything that depends on the project, the grouping or the filter text. It runs on
// each edit of the filter, and folded_ carries the folding across the rebuild.
void DiagramList::fill() {
  const auto& opened = model_.opened();
  // Counts the whole project, so the number does not shrink while a filter hides rows.
  const qsizetype all = opened ? opened->diagrams.size() : 0;
  count_->setText(QString::number(all));
  count_->setToolTip(L(QStringLiteral("다이어그램 {0}"), QString::number(all)));
  placeholder();
  // Replacing the groups and expanding sections can make the tree emit signals; unguarded, they
  // could overwrite folded_ or the window's diagram.
  filling_ = true;
  sections_->setGroups(opened ? DiagramKinds::groups(DiagramSections::kept(opened->diagrams, filter_->text()), model_.listByModel())
                              : QList<DiagramKinds::Group>(),
                       Look::accent(this));
  for (int s = 0; s < sections_->rowCount(); ++s) {
    const QModelIndex section = sections_->index(s, 0);
    // Only folded sections are recorded, so a section with a key not seen before starts open.
    list_->setExpanded(section, !folded_.contains(section.data(DiagramSections::KeyRole).toString()));
  }
  filling_ = false;
  docButtons();
  // Comes after the expansion, because follow() scrolls only when the row's section is open.
  follow();
}

// Moves the selection to the model's diagram, never the reverse. A diagram hidden by the filter
// has no row, so the selection is cleared while the model keeps its id.
void DiagramList::follow() {
  const auto id = model_.diagramId();
  const QModelIndex shown = id ? sections_->indexOf(*id) : QModelIndex();
  filling_ = true;
  if (shown.isValid()) {
    list_->setCurrentIndex(shown);
    // scrollTo() would open a folded section, so a chosen row inside one is selected but left out
    // of view.
    if (list_->isExpanded(shown.parent())) list_->scrollTo(shown);
  } else {
    list_->selectionModel()->clear();
  }
  filling_ = false;
  // The filled icon belongs to the current diagram, so it has to move along with the selection.
  docButtons();
}

// Brings the buttons in the second column in line with the described diagrams. It can run
// repeatedly, because it removes buttons no longer needed, creates missing ones and otherwise only
// updates the icon.
void DiagramList::docButtons() {
  const auto& ids = model_.docIds();
  const auto current = model_.diagramId();
  const QColor accent = Look::accent(this);
  const auto& groups = sections_->groups();
  for (int s = 0; s < groups.size(); ++s)
    for (int r = 0; r < groups[s].diagrams.size(); ++r) {
      const auto& d = groups[s].diagrams[r];
      // Groups and their diagrams are in the same order as the rows of the tree, so the two loop
      // counters address the cell directly.
      const QModelIndex at = sections_->index(r, 1, sections_->index(s, 0));
      if (!ids.contains(d.id)) {
        if (list_->indexWidget(at)) list_->setIndexWidget(at, nullptr);
        continue;
      }
      auto* button = qobject_cast<QToolButton*>(list_->indexWidget(at));
      if (!button) {
        button = new QToolButton;
        button->setAutoRaise(true);
        button->setIconSize(QSize(14, 14));
        button->setObjectName(QStringLiteral("diagram.doc.") + d.id);
        button->setToolTip(L(QStringLiteral("설명서 — 다이어그램 옆에 열기")));
        button->setAccessibleName(L(QStringLiteral("설명서 보기: {0}"), d.name));
        // The id is copied into the handler, since the group entry it comes from can be replaced
        // while the button lives.
        connect(button, &QToolButton::clicked, this, [this, id = d.id] { model_.toggleDoc(id); });
        // The view takes ownership of the button, which is why it is created without a parent.
        list_->setIndexWidget(at, button);
      }
      // Both must hold: with the description panel open, the other described rows keep the
      // outlined icon.
      const bool showing = model_.docShown() && current == d.id;
      button->setIcon(AppIcons::icon(showing ? QStringLiteral("doc.text.fill") : QStringLiteral("doc.text"), accent));
    }
}

void DiagramList::foldAll() {
  const auto& opened = model_.opened();
  // Takes the keys from all diagrams rather than the filtered ones, so sections hidden by the
  // filter are folded too when they return. The old set is replaced, which drops keys remembered
  // from the other grouping.
  folded_ = opened ? DiagramSections::keys(opened->diagrams, model_.listByModel()) : QSet<QString>();
  fill();
}

void DiagramList::expandAll() {
  folded_.clear();
  fill();
}

void DiagramList::menuAt(const QPoint& at) {
  const QString id = list_->indexAt(at).data(DiagramSections::IdRole).toString();
  // A click on empty space gives an invalid index and thus an empty id, so no menu opens.
  if (id.isEmpty()) return;
  // The menu runs its own event loop, during which the model could be destroyed; the actions
  // therefore test a guarded pointer.
  QPointer<AppModel> m(&model_);
  QMenu menu(this);
  menu.setObjectName(QStringLiteral("diagram.menu"));
  menu.addAction(L(QStringLiteral("열기")), this, [m, id] {
    if (m) m->setDiagramId(id);
  });
  const bool described = model_.docIds().contains(id);
  QAction* doc = menu.addAction(described ? L(QStringLiteral("설명서 보기")) : L(QStringLiteral("설명서 쓰기")), this, [m, id] {
    if (!m) return;
    m->setDiagramId(id);
    // Shows the description without toggling, so choosing this item never closes a panel that is
    // already open.
    if (!m->docShown()) m->setDocShown(true);
  });
  // An existing description can be read at any time; writing a new one needs a project that can be
  // edited and is in editing mode.
  doc->setEnabled(described || (model_.canEdit() && model_.editing()));
  QAction* window = menu.addAction(L(QStringLiteral("새 창에서 열기")), this, [this, m, id] {
    if (!m || !openWindow_) return;
    // The target is asked for again at the click, as it may have gone since the item was enabled.
    if (const auto target = m->newWindowTarget(id)) openWindow_(*target);
  });
  window->setEnabled(bool(openWindow_) && model_.newWindowTarget(id).has_value());
  QMenu* exports = menu.addMenu(L(QStringLiteral("내보내기")));
  exports->setObjectName(QStringLiteral("diagram.menu.export"));
  if (exportMenu_) exportMenu_(*exports, model_, id);
  menu.addSeparator();
  const bool editable = model_.canEdit();
  menu.addAction(L(QStringLiteral("이름 바꾸기…")), this, [m, id] {
                     if (m) m->setDialog(QStringLiteral("renameDiagram:") + id);
                   })
      ->setEnabled(editable);
  MenuSection::add(menu, L(QStringLiteral("삭제")));
  for (const auto& [title, elements] : {std::pair{"다이어그램만", false}, std::pair{"이 다이어그램에만 있는 요소까지", true}})
    menu.addAction(L(QString::fromUtf8(title)), this, [m, id, elements = elements] {
          if (m) (void)m->deleteDiagram(id, elements); // the task runs on; the menu closes at once
        })
        ->setEnabled(editable);
  // The view reports the position in viewport coordinates, so it is mapped from the viewport and
  // not from the tree widget.
  menu.exec(list_->viewport()->mapToGlobal(at));
}
