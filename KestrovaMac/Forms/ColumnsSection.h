#pragma once
// The column editor of a table: the list of its columns with add, delete, up and down, and under
// it the chosen column's fields. Every change is one edit through the window model. When the
// window model has a new column list the section takes it in place (setData): the list is redrawn,
// and the chosen column's editor keeps its focus and whatever the user is typing.
#include "Bridge/CoreEngine.h"

#include <QPointer>
#include <QWidget>

class AppModel;
class CommitField;
class CommitText;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QToolButton;

class ColumnsSection : public QWidget {
  Q_OBJECT
public:
  ColumnsSection(AppModel& model, QString table, CoreEngine::Columns data, QWidget* parent = nullptr);

  QString table() const { return table_; }
  const CoreEngine::Columns& data() const { return data_; }
  // The table's column list as the window model now has it.
  void setData(CoreEngine::Columns data);
  QListWidget* list() const { return list_; }
  // The chosen column of this table; none for an id of another table.
  std::optional<CoreEngine::Columns::Column> chosen() const;

private:
  void fillList();
  void tintRows();
  void follow();
  QToolButton* button(const QString& symbol, const QString& help, const QString& id);

  AppModel& model_;
  QString table_;
  CoreEngine::Columns data_;
  QLabel* header_;
  QListWidget* list_;
  QToolButton *delete_, *up_, *down_;
  QWidget* below_ = nullptr;
  QString belowOf_;
};

// The fields of one column: name, type, length, primary key, nullable and comment; each change
// sends only the field that changed. setColumn() shows the column's stored values again.
class ColumnFields : public QWidget {
  Q_OBJECT
public:
  ColumnFields(AppModel& model, CoreEngine::Columns::Column column, QList<CoreEngine::Columns::TypeOption> types,
               QWidget* parent = nullptr);

  void setColumn(CoreEngine::Columns::Column column, QList<CoreEngine::Columns::TypeOption> types);

protected:
  void paintEvent(QPaintEvent*) override;

private:
  QPointer<AppModel> model_;
  QString id_;
  CommitField* name_;
  QComboBox* type_;
  CommitField* length_;
  std::optional<std::int64_t> storedLength_, storedScale_; // what the size field compares with
  QCheckBox* pk_;
  QCheckBox* nullable_;
  CommitText* doc_;
};
