/*
 * Shows the window model's tree and keeps the view in step with the set of open keys held there.
 * Clicks and disclosure presses do not open rows directly: they toggle a key in the window model,
 * whose change signal runs ModelNavigator::follow to expand or collapse the view. A reset of the
 * tree model takes the same path, with the scroll position saved before and restored after. The
 * page shown, the lower bar and the model count follow whether a project is open.
 */
#include "Navigator/ModelNavigator.h"

#include "KestrovaServer/Words.h"
#include "Views/EmptyState.h"
#include "Navigator/ModelTreeModel.h"
#include "Navigator/NavigatorRules.h"
#include "Navigator/TreeRowDelegate.h"
#include "Views/Look.h"
#include "Window/AppModel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QMouseEvent>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
// The inspected element's highlight spans its whole row, indent included; the view keeps no
// selection of its own, so what is highlighted is always what the inspector shows.
class TreeView : public QTreeView {
public:
  using QTreeView::QTreeView;
  // A press on a row's disclosure mark (left of the row's own rect), which the view itself does
  // not act on while it leaves opening to the window model.
  std::function<void(const QModelIndex&)> onBranch;

protected:
  // Takes a left press within one indentation step left of the row's rect, and only on rows with
  // children. With an indentation of 14 and a rect starting at 28, x from 14 up to but not
  // including 28 counts. Such a press is consumed here; any other goes on to the normal view
  // handling.
  void mousePressEvent(QMouseEvent* event) override {
    const QModelIndex at = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && at.isValid() && onBranch && model()->hasChildren(at) &&
        event->position().x() < visualRect(at).left() && event->position().x() >= visualRect(at).left() - indentation()) {
      onBranch(at);
      event->accept();
      return;
    }
    QTreeView::mousePressEvent(event);
  }
  // The highlight is painted before the base call so that the row's content is drawn over it. It
  // uses the viewport's width and starts at 0, then is inset by 2 at the sides and 1 above and
  // below.
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (index.data(ModelTreeModel::HighlightRole).toBool()) {
      const QRectF row = QRectF(0, option.rect.top(), viewport()->width(), option.rect.height()).adjusted(2, 1, -2, -1);
      Look::roundBox(*painter, row, 4, Look::withAlpha(Look::accent(this), 0.18));
    }
    QTreeView::drawRow(painter, option, index);
  }
};
} // namespace

ModelNavigator::ModelNavigator(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);
  pages_ = new QStackedWidget(this);
  // This page must be added first: showState picks pages by position, 0 for the empty state and 1
  // for the tree.
  pages_->addWidget(new EmptyState(QStringLiteral("list.bullet.indent"), L(QStringLiteral("열린 프로젝트가 없습니다")),
                                   L(QStringLiteral("프로젝트 내비게이터에서 프로젝트를 고르세요")), pages_));
  tree_ = new ModelTreeModel(model, this);
  auto* view = new TreeView(pages_);
  // The row is looked up at the time of the press, as row pointers are not kept across resets of
  // the tree model.
  view->onBranch = [this](const QModelIndex& index) {
    if (const CoreEngine::TreeRow* row = tree_->rowAt(index)) model_.toggle(row->key);
  };
  view_ = view;
  view_->setObjectName(QStringLiteral("model.tree"));
  view_->setModel(tree_);
  view_->setItemDelegate(new TreeRowDelegate(view_));
  view_->header()->hide();
  view_->setIndentation(14);
  view_->setFrameShape(QFrame::NoFrame);
  view_->setMouseTracking(true);
  // Rows open and close by the window model's keys only; the view never does so on its own.
  view_->setItemsExpandable(false);
  view_->setExpandsOnDoubleClick(false);
  // Lets the view take one row's height for all of them, so the delegate must give every row the
  // same height.
  view_->setUniformRowHeights(true);
  view_->setSelectionMode(QAbstractItemView::NoSelection);
  view_->setContextMenuPolicy(Qt::CustomContextMenu);
  pages_->addWidget(view_);
  stack->addWidget(pages_, 1);

  bar_ = new QWidget(this);
  bar_->setFixedHeight(30);
  auto* row = new QHBoxLayout(bar_);
  row->setContentsMargins(10, 0, 10, 0);
  row->setSpacing(8);
  count_ = new QLabel(bar_);
  count_->setForegroundRole(QPalette::PlaceholderText);
  auto* fold = new QPushButton(L(QStringLiteral("모두 접기")), bar_);
  fold->setObjectName(QStringLiteral("tree.fold"));
  fold->setToolTip(L(QStringLiteral("모든 폴더를 접습니다")));
  auto* expand = new QPushButton(L(QStringLiteral("펼치기")), bar_);
  expand->setObjectName(QStringLiteral("tree.expand"));
  expand->setToolTip(L(QStringLiteral("모델 · 패키지와 그 안의 유형 폴더까지 엽니다")));
  for (auto* button : {fold, expand}) button->setFlat(true);
  row->addWidget(count_);
  row->addStretch(1);
  row->addWidget(fold);
  row->addWidget(expand);
  stack->addWidget(bar_);

  // An empty set of open keys closes every row once follow has run.
  connect(fold, &QPushButton::clicked, this, [this] { model_.setTreeOpen({}); });
  connect(expand, &QPushButton::clicked, this, [this] { model_.expandTree(); });
  connect(view_, &QTreeView::clicked, this, &ModelNavigator::activate);

  connect(view_, &QTreeView::customContextMenuRequested, this, [this](const QPoint& at) {
    if (QMenu* menu = menuFor(view_->indexAt(at), this)) {
      // popup returns at once, so the menu must delete itself on closing; otherwise each right
      // click would leave one more child on this widget.
      menu->setAttribute(Qt::WA_DeleteOnClose);
      menu->popup(view_->viewport()->mapToGlobal(at));
    }
  });
  // A reset (every loaded level, every edit) keeps the scroll place and reopens the open keys.
  connect(tree_, &QAbstractItemModel::modelAboutToBeReset, this,
          [this] { scrolled_ = view_->verticalScrollBar()->value(); });
  // The view was given the model earlier, so its own reset handling runs first and forgets the
  // open rows. follow reopens them before the scroll value is set, because a scroll bar clamps to
  // its current range and a collapsed tree is shorter.
  connect(tree_, &QAbstractItemModel::modelReset, this, [this] {
    follow();
    view_->verticalScrollBar()->setValue(scrolled_);
  });
  connect(&model, &AppModel::treeOpenChanged, this, &ModelNavigator::follow);
  connect(&model, &AppModel::openedChanged, this, &ModelNavigator::showState);
  // Both run once by hand, since a project may already be open and no signal will come for it.
  showState();
  follow();
}

// The fold and expand buttons are disabled along with the bar when no project is open, and the
// count then reads 0.
void ModelNavigator::showState() {
  const bool open = model_.opened().has_value();
  pages_->setCurrentIndex(open ? 1 : 0);
  bar_->setEnabled(open);
  count_->setText(L(QStringLiteral("모델 {0}"), QString::number(open ? model_.opened()->models : 0)));
}

// Walks down from the root and brings each visited row in line with the open keys. Rows under a
// closed parent are skipped: if A is closed and its child B is in the set, B is expanded only once
// A opens and follow runs again.
void ModelNavigator::follow() {
  const QSet<QString>& open = model_.treeOpen();
  std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
    for (int i = 0; i < tree_->rowCount(parent); ++i) {
      const QModelIndex at = tree_->index(i, 0, parent);
      const bool wanted = open.contains(at.data(ModelTreeModel::KeyRole).toString());
      // Only a real difference is applied, which spares the view needless work on each pass.
      if (wanted != view_->isExpanded(at)) view_->setExpanded(at, wanted);
      if (wanted) walk(at);
    }
  };
  walk({});
}

// A group row only opens or closes. An element is also inspected, and toggled first if it has
// children, so one click on it does both.
void ModelNavigator::activate(const QModelIndex& index) {
  const CoreEngine::TreeRow* row = tree_->rowAt(index);
  if (!row) return;
  // Copied because toggle can lead to a reset of the tree model, after which the row pointer may
  // no longer be valid.
  const QString key = row->key;
  if (row->isGroup()) {
    model_.toggle(key);
    return;
  }
  if (row->count > 0) model_.toggle(key);
  model_.setInspectedNode(key);
  model_.setInspectorShown(true);
}

// Returns null when there is no row at the index or the row has no delete label, and the caller
// then shows nothing. Otherwise the menu belongs to the given parent.
QMenu* ModelNavigator::menuFor(const QModelIndex& index, QWidget* parent) {
  const CoreEngine::TreeRow* row = tree_->rowAt(index);
  if (!row) return nullptr;
  const auto label = NavigatorRules::deleteLabel(*row);
  if (!label) return nullptr;
  const bool empty = NavigatorRules::emptyRow(*row, model_.opened());
  auto* menu = new QMenu(parent);
  // QMenu hides its actions' tooltips by default, and the tooltip here carries the help text for
  // the delete action.
  menu->setToolTipsVisible(true);
  QAction* remove = menu->addAction(*label);
  remove->setObjectName(QStringLiteral("tree.delete"));
  // Deleting needs both an editable project and an empty row, but the help text depends on
  // emptiness alone.
  remove->setEnabled(model_.canEdit() && empty);
  remove->setToolTip(NavigatorRules::deleteHelp(empty));
  // The action may be triggered after the tree has been reset, so it holds copies of the key and
  // label instead of the row, and a guarded pointer to the window model.
  const QString key = row->key, name = row->label;
  QPointer<AppModel> model(&model_);
  connect(remove, &QAction::triggered, menu, [model, key, name] {
    if (model) model->deleteModel(key, name);
  });
  return menu;
}
