#pragma once
// A list of rows edited in place (the parameters of an operation or a procedure). Every change is
// built on the list last sent, not on the form the core answered before: a second edit made
// before the first one's answer comes back keeps the first.
#include "Forms/FormChoice.h"

#include <QWidget>

#include <functional>

class QTableWidget;

class RowListEditor : public QWidget {
public:
  struct Column {
    const char* key;
    QString title;
    QList<FormChoice::Option> choices; // empty: a text column
    bool required = false;             // a text column that may not be left blank
  };
  RowListEditor(QList<Column> columns, nlohmann::json rows, QWidget* parent = nullptr);
  // Called with the whole new list on every change.
  std::function<void(const nlohmann::json& rows)> send;

  const nlohmann::json& sent() const { return sent_; }
  // One cell changed: the sent list with that value, sent.
  void setCell(int row, const char* key, nlohmann::json value);
  void addRow();
  void removeRow(int row);

private:
  void commit(nlohmann::json rows);
  void fill();
  // A typed cell: trimmed; a blank one where a value is required gives way to the stored text.
  void typed(int row, int column);

  QList<Column> columns_;
  nlohmann::json sent_;
  QTableWidget* table_;
  bool filling_ = false;
};
