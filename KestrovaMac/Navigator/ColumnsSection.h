#pragma once
// The column editor of a table: the list of its columns with add, delete, up and down, and under
// it the chosen column's fields. Every change is one edit through the window model; the section
// is built again from the new column list once the window model has it.
#include "Bridge/CoreEngine.h"

#include <QWidget>

class AppModel;
class QListWidget;
class QToolButton;

class ColumnsSection : public QWidget {
  Q_OBJECT
public:
  ColumnsSection(AppModel& model, QString table, CoreEngine::Columns data, QWidget* parent = nullptr);

  QListWidget* list() const { return list_; }
  // The chosen column of this table; none for an id of another table.
  std::optional<CoreEngine::Columns::Column> chosen() const;

private:
  void follow();
  QToolButton* button(const QString& symbol, const QString& help, const QString& id);

  AppModel& model_;
  QString table_;
  CoreEngine::Columns data_;
  QListWidget* list_;
  QToolButton *delete_, *up_, *down_;
  QWidget* below_ = nullptr;
  QString belowOf_;
};

// The fields of one column: name, type, length, primary key, nullable and comment; each change
// sends only the field that changed.
class ColumnFields : public QWidget {
  Q_OBJECT
public:
  ColumnFields(AppModel& model, CoreEngine::Columns::Column column, QList<CoreEngine::Columns::TypeOption> types,
               QWidget* parent = nullptr);

protected:
  void paintEvent(QPaintEvent*) override;
};
