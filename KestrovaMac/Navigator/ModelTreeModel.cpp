/*
 * Mirrors the window model's loaded tree levels as nodes that the view's indexes point into. The
 * levels come as a map from a parent's key to its rows: rebuild starts at the empty key, and build
 * follows each row's key down to the next level. An index carries the address of its node, so once
 * the model is constructed the nodes are replaced only between the begin and end of a reset.
 * Opening an unloaded row goes through canFetchMore and fetchMore to the window model, and the new
 * rows show after the next change signal has run a rebuild.
 */
#include "Navigator/ModelTreeModel.h"

#include "Views/AppIcons.h"
#include "Navigator/NavigatorRules.h"
#include "Window/AppModel.h"

// The core's tree has no cycles; a bound keeps a faulty answer from recursing without end.
static constexpr int deepest = 64;

ModelTreeModel::ModelTreeModel(AppModel& model, QObject* parent) : QAbstractItemModel(parent), model_(&model) {
  rebuild();
  // A full reset makes views drop their indexes before the nodes behind them are destroyed. It
  // also drops their expansion state, so a view has to open its keys again afterwards.
  const auto reset = [this] {
    beginResetModel();
    rebuild();
    endResetModel();
  };
  connect(&model, &AppModel::treeChanged, this, reset);
  connect(&model, &AppModel::openedChanged, this, reset);
  // Moving the highlight needs no reset, so open rows stay open. Going from key A to key B
  // repaints those two rows; an empty or unloaded key gives an invalid index and is skipped.
  connect(&model, &AppModel::inspectedChanged, this, [this] {
    const QString before = highlighted_;
    const auto& inspected = model_->inspected();
    highlighted_ = inspected && inspected->element ? inspected->element->id : QString();
    for (const QString& key : {before, highlighted_}) {
      const QModelIndex at = indexOf(key);
      if (at.isValid()) emit dataChanged(at, at, {HighlightRole});
    }
  });
}

void ModelTreeModel::rebuild() {
  nodes_.clear();
  roots_.clear();
  if (!model_) return;
  const auto& inspected = model_->inspected();
  highlighted_ = inspected && inspected->element ? inspected->element->id : QString();
  for (const auto& row : model_->tree().value(QString())) {
    // A deque keeps the addresses of its elements when more are appended at the end, which the raw
    // pointers in roots_, children and parent rely on; a vector would move them.
    Node& node = nodes_.emplace_back(Node{row, nullptr, int(roots_.size()), {}, false});
    roots_ << &node;
    build(&node, row.key, 1);
  }
}

// A level missing from the map leaves `loaded` false, while a level that is present but empty sets
// it. That is how a row not fetched yet differs from one fetched without children.
void ModelTreeModel::build(Node* parent, const QString& key, int depth) {
  const auto& tree = model_->tree();
  const auto level = tree.find(key);
  if (level == tree.end() || depth > deepest) return;
  parent->loaded = true;
  for (const auto& row : *level) {
    Node& node = nodes_.emplace_back(Node{row, parent, int(parent->children.size()), {}, false});
    parent->children << &node;
    build(&node, row.key, depth + 1);
  }
}

const QList<ModelTreeModel::Node*>& ModelTreeModel::childrenOf(const QModelIndex& parent) const {
  if (!parent.isValid()) return roots_;
  return static_cast<Node*>(parent.internalPointer())->children;
}

QModelIndex ModelTreeModel::index(int row, int column, const QModelIndex& parent) const {
  const auto& list = childrenOf(parent);
  if (column != 0 || row < 0 || row >= list.size()) return {};
  return createIndex(row, column, list[row]);
}

QModelIndex ModelTreeModel::parent(const QModelIndex& child) const {
  if (!child.isValid()) return {};
  const Node* up = static_cast<Node*>(child.internalPointer())->parent;
  // The parent's index needs its row among its own siblings, which `at` holds, so no search is
  // needed.
  return up ? createIndex(up->at, 0, const_cast<Node*>(up)) : QModelIndex();
}

int ModelTreeModel::rowCount(const QModelIndex& parent) const { return int(childrenOf(parent).size()); }
int ModelTreeModel::columnCount(const QModelIndex&) const { return 1; }

bool ModelTreeModel::hasChildren(const QModelIndex& parent) const {
  if (!parent.isValid()) return !roots_.isEmpty();
  const Node* node = static_cast<Node*>(parent.internalPointer());
  // Once loaded, an element goes by its real children and no longer by its count; a group stays
  // expandable even when it turns out empty.
  return node->loaded ? !node->children.isEmpty() || node->row.isGroup() : NavigatorRules::expandable(node->row);
}

bool ModelTreeModel::canFetchMore(const QModelIndex& parent) const {
  if (!parent.isValid()) return false;
  const Node* node = static_cast<Node*>(parent.internalPointer());
  // An open key's level is the window model's to load (toggle, and the reload after an edit).
  return !node->loaded && NavigatorRules::expandable(node->row) && model_ && !model_->treeOpen().contains(node->row.key);
}

// Inserts nothing itself: the row count stays as it was until a signal from the window model
// causes the reset.
void ModelTreeModel::fetchMore(const QModelIndex& parent) {
  if (!model_ || !parent.isValid()) return;
  model_->loadChildren(static_cast<Node*>(parent.internalPointer())->row.key);
}

const CoreEngine::TreeRow* ModelTreeModel::rowAt(const QModelIndex& index) const {
  return index.isValid() ? &static_cast<Node*>(index.internalPointer())->row : nullptr;
}

// Scans the nodes one by one, so the cost grows with the loaded tree.
QModelIndex ModelTreeModel::indexOf(const QString& key) const {
  if (key.isEmpty()) return {};
  for (const Node& node : nodes_)
    if (node.row.key == key) return createIndex(node.at, 0, const_cast<Node*>(&node));
  return {};
}

QVariant ModelTreeModel::data(const QModelIndex& index, int role) const {
  const CoreEngine::TreeRow* row = rowAt(index);
  if (!row) return {};
  switch (role) {
  case Qt::DisplayRole:
    return row->label;
  case Qt::ToolTipRole:
    return NavigatorRules::treeHelp(*row);
  case Qt::DecorationRole:
    return row->isGroup() ? AppIcons::icon(QStringLiteral("folder"))
                          : AppIcons::icon(NavigatorRules::icon(row->type.value_or(QString())), QColor(0x0a, 0x84, 0xff));
  case Qt::AccessibleTextRole:
    return QStringLiteral("tree.") + row->key;
  case KeyRole:
    return row->key;
  case CountRole:
    // A group shows its count even at 0; an element with count 0 yields no value.
    return row->isGroup() || row->count > 0 ? QVariant(qint64(row->count)) : QVariant();
  case TypeRole:
    return row->isGroup() ? QVariant() : QVariant(row->type.value_or(QString()));
  case GroupRole:
    return row->isGroup();
  case HighlightRole:
    return !row->isGroup() && !highlighted_.isEmpty() && row->key == highlighted_;
  default:
    return {};
  }
}
