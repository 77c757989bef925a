#pragma once
// The model tree as a lazy item model over the window model's loaded levels (`AppModel::tree`):
// a row that may have children reports them before they are loaded, and fetching them asks the
// window model to load that level. Rows are keyed by the core's keys, so after an edit (which
// empties and reloads the levels) the view opens the same keys again from `treeOpen`.
#include "Bridge/CoreEngine.h"

#include <QAbstractItemModel>
#include <QPointer>

#include <deque>

class AppModel;

class ModelTreeModel : public QAbstractItemModel {
  Q_OBJECT
public:
  // TypeRole: the stored type, shown as it stands and mapped to the row's symbol.
  enum Role { KeyRole = Qt::UserRole + 1, CountRole, TypeRole, GroupRole, HighlightRole };

  explicit ModelTreeModel(AppModel& model, QObject* parent = nullptr);

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;
  QVariant data(const QModelIndex& index, int role) const override;

  const CoreEngine::TreeRow* rowAt(const QModelIndex& index) const;
  // The index of a key among the loaded rows; invalid when it is not loaded.
  QModelIndex indexOf(const QString& key) const;

private:
  struct Node {
    CoreEngine::TreeRow row;
    Node* parent = nullptr;
    int at = 0; // position under the parent
    QList<Node*> children;
    bool loaded = false;
  };
  void rebuild();
  void build(Node* parent, const QString& key, int depth);
  const QList<Node*>& childrenOf(const QModelIndex& parent) const;

  QPointer<AppModel> model_;
  std::deque<Node> nodes_;
  QList<Node*> roots_;
  QString highlighted_;
};
