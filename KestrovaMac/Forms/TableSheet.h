#pragma once
// The table specification sheet over the window (window-modal), following AppModel::tableSpec():
// a header with the kind and name, a tab strip bound to AppModel::tableSpecTab (general, columns,
// indexes, relationships; a view has no indexes) and a footer. Every change is one edit, after
// which the sheet reads the table again; the name and documentation follow the inspected element.
#include <nlohmann/json.hpp>

#include <QDialog>

class AppModel;
class CommitField;
class CommitText;
class QLabel;
class QScrollArea;
class QTabBar;

class TableSheet : public QDialog {
  Q_OBJECT
public:
  TableSheet(AppModel& model, QWidget* parent);

  // The index kinds, (code, label), in the order the sheet offers them.
  static const QList<std::pair<QString, QString>>& indexKinds();
  // The first column of a new index: the picked one while the table has it, else the first that
  // is not in the primary key, else the first; empty for a table without columns.
  static QString firstColumn(const nlohmann::json& allColumns, const QString& picked);

  // One edit of the table, then the table read again; runs in the background.
  void edit(QString op, std::vector<nlohmann::json> args);

private:
  bool isView() const;
  QString shownName() const;
  void rebuild();
  void followInspected();
  QWidget* general();
  QWidget* columns();
  QWidget* indexes();
  QWidget* relationships();
  QWidget* indexCard(const nlohmann::json& index, const nlohmann::json& allColumns, QWidget* parent);

  AppModel& model_;
  QLabel* title_;
  QLabel* name_;
  QTabBar* tabs_;
  QScrollArea* scroll_;
  CommitField* nameField_ = nullptr;
  CommitText* docField_ = nullptr;
  QString newKind_ = QStringLiteral("index");
  QString newColumn_;
  bool building_ = false;
};
