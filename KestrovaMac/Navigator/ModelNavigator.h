#pragma once
// The model tab: the element tree of the open project on ModelTreeModel, opened and closed by a
// single click and kept in step with the window model's open keys, and a bar with the model
// count, fold-all and expand. Element rows go to the inspector; empty models and packages offer
// their deletion.
#include <QWidget>

class AppModel;
class ModelTreeModel;
class QLabel;
class QModelIndex;
class QPushButton;
class QStackedWidget;
class QTreeView;

class ModelNavigator : public QWidget {
  Q_OBJECT
public:
  explicit ModelNavigator(AppModel& model, QWidget* parent = nullptr);

  QTreeView* view() const { return view_; }
  ModelTreeModel* treeModel() const { return tree_; }
  // The single-click action of a row (also what a test's click runs).
  void activate(const QModelIndex& index);
  // The row's context menu; none for rows that have no delete item.
  class QMenu* menuFor(const QModelIndex& index, QWidget* parent);

private:
  void follow();
  void showState();

  AppModel& model_;
  ModelTreeModel* tree_;
  QStackedWidget* pages_;
  QTreeView* view_;
  QLabel* count_;
  QWidget* bar_;
  int scrolled_ = 0;
};
