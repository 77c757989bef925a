/*
 * Shows a JSON array of row objects as an editable table and hands the whole changed array to one
 * callback. Typed cells, pickers, adding and removing each copy sent_, change the copy and pass it
 * to commit(), which makes it the new sent_. Adding or removing a row then draws the table again
 * from sent_; a cell edit leaves the widgets in place.
 */
#include "Forms/RowListEditor.h"

#include "KestrovaServer/Words.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// Anything but an array starts as an empty list, so the size checks and erase() further down can
// count on an array.
RowListEditor::RowListEditor(QList<Column> columns, nlohmann::json rows, QWidget* parent)
    : QWidget(parent), columns_(std::move(columns)), sent_(rows.is_array() ? std::move(rows) : nlohmann::json::array()),
      table_(new QTableWidget(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  table_->setColumnCount(int(columns_.size()));
  QStringList titles;
  for (const auto& c : columns_) titles.append(c.title);
  table_->setHorizontalHeaderLabels(titles);
  // Every column shares the width the form has: no column hides behind a scroll bar.
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  table_->verticalHeader()->hide();
  table_->setMinimumHeight(110);
  layout->addWidget(table_);
  auto* buttons = new QHBoxLayout();
  auto* add = new QPushButton(QStringLiteral("+"), this);
  auto* remove = new QPushButton(QStringLiteral("−"), this);
  add->setAccessibleName(L(QStringLiteral("추가")));
  remove->setAccessibleName(L(QStringLiteral("삭제")));
  buttons->addWidget(add);
  buttons->addWidget(remove);
  buttons->addStretch();
  layout->addLayout(buttons);
  connect(add, &QPushButton::clicked, this, [this] { addRow(); });
  connect(remove, &QPushButton::clicked, this, [this] {
    if (table_->currentRow() >= 0) removeRow(table_->currentRow());
  });
  // fill() raises cellChanged too; filling_, not the order of these two lines, keeps those signals
  // from being sent as edits.
  connect(table_, &QTableWidget::cellChanged, this, &RowListEditor::typed);
  fill();
}

void RowListEditor::typed(int row, int column) {
  if (filling_ || column >= columns_.size() || row < 0 || row >= int(sent_.size())) return;
  QTableWidgetItem* item = table_->item(row, column);
  const Column& c = columns_[column];
  const QString text = item->text().trimmed();
  const nlohmann::json stored = sent_[row].is_object() ? sent_[row].value(c.key, nlohmann::json()) : nlohmann::json();
  const QString storedText = stored.is_string() ? QString::fromStdString(stored.get<std::string>()) : QString();
  // Clearing a required cell that held "p1" puts "p1" back with a tooltip and sends nothing;
  // clearing an optional one sends an empty string.
  const bool refused = text.isEmpty() && c.required;
  filling_ = true; // the cell shows what is kept, without sending again
  item->setText(refused ? storedText : text);
  item->setToolTip(refused ? L(QStringLiteral("비워 둘 수 없습니다 — 전의 값을 그대로 둡니다.")) : QString());
  filling_ = false;
  if (!refused) setCell(row, c.key, text.toStdString());
}

void RowListEditor::fill() {
  filling_ = true;
  table_->setRowCount(int(sent_.size()));
  for (int r = 0; r < int(sent_.size()); ++r)
    for (int c = 0; c < columns_.size(); ++c) {
      const auto& column = columns_[c];
      const nlohmann::json value = sent_[r].is_object() ? sent_[r].value(column.key, nlohmann::json()) : nlohmann::json();
      if (column.choices.isEmpty()) {
        table_->setItem(r, c, new QTableWidgetItem(value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString()));
        continue;
      }
      auto* choice = new FormChoice(column.choices, value);
      // Only the pointer is captured, so a column's key must outlive the table, as a string
      // literal does. The row number is captured as well, which is why removeRow() has to fill the
      // table again.
      const char* key = column.key;
      choice->chosen = [this, r, key](const nlohmann::json& v) { setCell(r, key, v); };
      table_->setCellWidget(r, c, choice);
    }
  filling_ = false;
}

void RowListEditor::setCell(int row, const char* key, nlohmann::json value) {
  if (row < 0 || row >= int(sent_.size())) return;
  nlohmann::json rows = sent_;
  if (!rows[row].is_object()) rows[row] = nlohmann::json::object();
  // An unchanged value sends nothing. A missing key reads as null here, so setting null on it is
  // no change either.
  if (rows[row].value(key, nlohmann::json()) == value) return;
  rows[row][key] = std::move(value);
  commit(std::move(rows));
}

void RowListEditor::addRow() {
  nlohmann::json rows = sent_;
  nlohmann::json row = nlohmann::json::object();
  // A free name: the core needs one on every row.
  int n = int(rows.size()) + 1;
  // The search starts at the row count plus one: with rows p1 and p3 it tries p3, finds it taken
  // and settles on p4.
  const auto taken = [&](const std::string& name) {
    for (const auto& r : rows)
      if (r.is_object() && r.value("name", nlohmann::json()) == name) return true;
    return false;
  };
  while (taken("p" + std::to_string(n))) ++n;
  row["name"] = "p" + std::to_string(n);
  for (const auto& c : columns_)
    if (!row.contains(c.key)) row[c.key] = c.choices.isEmpty() ? nlohmann::json("") : c.choices.first().value;
  rows.push_back(std::move(row));
  commit(std::move(rows));
  fill();
}

void RowListEditor::removeRow(int row) {
  if (row < 0 || row >= int(sent_.size())) return;
  nlohmann::json rows = sent_;
  rows.erase(rows.begin() + row);
  commit(std::move(rows));
  fill();
}

void RowListEditor::commit(nlohmann::json rows) {
  // Stored before the call, so a handler that reads sent() finds the new list.
  sent_ = std::move(rows);
  if (send) send(sent_);
}
