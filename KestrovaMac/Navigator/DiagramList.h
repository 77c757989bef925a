#pragma once
// The diagram-list column: the open project's diagrams in sections by kind (or by model, as the
// window's listByModel says), each section with its count, filtered by a typed text. Choosing a
// row shows that diagram; the row of the diagram shown is the chosen one. Its header folds the
// column. Everything it shows is read from the window model.
#include <QWidget>

class AppModel;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

class DiagramList : public QWidget {
  Q_OBJECT
public:
  explicit DiagramList(AppModel& model, QWidget* parent = nullptr);

  QTreeWidget* list() const { return list_; }
  // Whether a diagram row matches the filter text (name, kind label, kind or model path).
  static bool matches(const QString& name, const QString& type, const QString& path, const QString& filter);

private:
  void fill();
  void follow();

  AppModel& model_;
  QStackedWidget* pages_;
  QTreeWidget* list_;
  QLineEdit* filter_;
  QLabel* count_;
  bool filling_ = false;
};
