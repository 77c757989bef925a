#pragma once
// The table specification sheet over the window (window-modal), following AppModel::tableSpec():
// a header with the kind and name, a tab strip bound to AppModel::tableSpecTab (general, columns,
// indexes, relationships; a view has no indexes) and a footer. Every change is one edit. The sheet
// reads the table again after every change the window applies (its own, the inspector's, a
// collaborator's), and shows the new data in place: the field being typed in keeps its focus and
// text. The name, the documentation and the column editor follow the inspected table.
#include "Bridge/CoreEngine.h"

#include <nlohmann/json.hpp>

#include <QDialog>

class AppModel;
class CommitField;
class CommitText;
class ColumnsSection;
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

  // One edit of the table, then the table read again; runs in the background. Sent from a field's
  // commit, a text the window does not take gives way to the stored one.
  void edit(QString op, std::vector<nlohmann::json> args);

private:
  bool isView() const;
  QString shownName() const;
  void rebuild();
  // The page shown again with the new data, in place; false when it has to be built anew.
  bool refreshPage(int tab);
  void replacePage(QWidget* content, bool carrying);
  void followInspected();
  void followColumns();
  // The table read again (and, with the inspector hidden, the inspected table too) after a change.
  void reload();
  std::optional<CoreEngine::Columns> ownColumns() const;
  QWidget* facts();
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
  QWidget* facts_ = nullptr;
  ColumnsSection* columns_ = nullptr;
  QString pageKey_; // table and tab of the page shown
  bool reloading_ = false;
  bool reloadAgain_ = false;
  QString newKind_ = QStringLiteral("index");
  QString newColumn_;
  bool building_ = false;
};
