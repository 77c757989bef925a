#pragma once
// The table specification sheet over the window (window-modal), following AppModel::tableSpec():
// general facts and columns, the index editor, and the relationships, each of which opens its own
// sheet.
#include <nlohmann/json.hpp>

#include <QDialog>

class AppModel;
class FormChoice;
class QLineEdit;
class QListWidget;
class QTabWidget;

class TableSheet : public QDialog {
  Q_OBJECT
public:
  TableSheet(AppModel& model, QWidget* parent);

  // The index editor's fields as one index: {name, kind, columns}.
  nlohmann::json editedIndex() const;
  // Adds the edited index, saves it over the chosen one, or deletes the chosen one; the sheet
  // reads the table again once the edit is in.
  void addIndex();
  void saveIndex();
  void deleteIndex();

private:
  void rebuild();
  void showIndex(int row);
  void run(QString op, std::vector<nlohmann::json> args);

  AppModel& model_;
  QTabWidget* tabs_;
  QListWidget* indexes_ = nullptr;
  QLineEdit* indexName_ = nullptr;
  FormChoice* indexKind_ = nullptr;
  QListWidget* indexColumns_ = nullptr;
};
