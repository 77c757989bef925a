#pragma once
// The find tab: one field bound to the window model's find text, searched a quarter second after
// the last change (at once on Return), and the answer in a diagrams section and a model elements
// section. Choosing a diagram shows it; choosing an element reveals its first shape and inspects it.
#include <QWidget>

class AppModel;
class QLineEdit;
class QStackedWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

class FindNavigator : public QWidget {
  Q_OBJECT
public:
  explicit FindNavigator(AppModel& model, QWidget* parent = nullptr);

  QLineEdit* field() const { return field_; }
  QTreeWidget* results() const { return results_; }
  // How many searches this tab started (the debounce folds quick typing into one).
  int searches() const { return searches_; }
  void choose(QTreeWidgetItem* item);

protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  void search();
  void showFound();
  void takeKeyboard();

  AppModel& model_;
  QLineEdit* field_;
  QStackedWidget* pages_;
  QTreeWidget* results_;
  QTimer* wait_;
  int searches_ = 0;
  bool keyboardWanted_ = false;
};
