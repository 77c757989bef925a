/*
 * Shows a table's columns as a list with buttons, and below it either the fields of the chosen
 * column or a hint. The choice is held by the model as a column id: picking a row writes it there,
 * and chosenColumnChanged brings it back to follow(), which sets the row, the buttons and the
 * editor. Edits go to the model as commands, and changed data has to be handed in through
 * setData(). Signals are blocked while code refills the list or the type box, so a refresh is not
 * taken for a user's choice.
 */
#include "Forms/ColumnsSection.h"

#include "KestrovaServer/Words.h"
#include "Views/AppIcons.h"
#include "Bridge/ColumnRules.h"
#include "Views/CommitField.h"
#include "Views/CommitText.h"
#include "Views/ElidedLabel.h"
#include "Views/Look.h"
#include "Window/AppModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
using Column = CoreEngine::Columns::Column;

// The property of a row's label that is grey while its row is not chosen.
constexpr const char* greyed = "columns.greyed";

// One "updateColumn" with a single changed field.
QCoro::Task<std::optional<CoreEngine::Applied>> updateOne(AppModel& model, const QString& column, const char* field,
                                                          nlohmann::json value) {
  // The inner braces make an object with one key, such as {"nullable": true}, so the command names
  // no other property of the column.
  return model.run(QStringLiteral("updateColumn"), {column.toStdString(), nlohmann::json{{field, std::move(value)}}});
}
} // namespace

ColumnsSection::ColumnsSection(AppModel& model, QString table, CoreEngine::Columns data, QWidget* parent)
    : QWidget(parent), model_(model), table_(std::move(table)), data_(std::move(data)) {
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(6);
  header_ = new QLabel(this);
  header_->setObjectName(QStringLiteral("columns.header"));
  QFont bold = header_->font();
  bold.setBold(true);
  header_->setFont(bold);
  header_->setContentsMargins(0, 6, 0, 0);
  stack->addWidget(header_);

  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("columns.list"));
  list_->setAlternatingRowColors(true);
  // Can run before the buttons exist because it touches only the header and the list. follow()
  // also needs the buttons, so it comes at the end of the constructor.
  fillList();
  stack->addWidget(list_);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(2);
  QToolButton* add = button(QStringLiteral("plus"), L(QStringLiteral("컬럼 추가")), QStringLiteral("columns.add"));
  delete_ = button(QStringLiteral("minus"), L(QStringLiteral("고른 컬럼 삭제")), QStringLiteral("columns.delete"));
  up_ = button(QStringLiteral("chevron.up"), L(QStringLiteral("위로")), QStringLiteral("columns.up"));
  down_ = button(QStringLiteral("chevron.down"), L(QStringLiteral("아래로")), QStringLiteral("columns.down"));
  buttons->addWidget(add);
  buttons->addWidget(delete_);
  buttons->addStretch(1);
  buttons->addWidget(up_);
  buttons->addWidget(down_);
  stack->addLayout(buttons);

  // Becomes null when the model is destroyed, so a click that comes later does nothing.
  QPointer<AppModel> owner(&model_);
  connect(add, &QToolButton::clicked, this, [owner, table = table_] {
    if (owner) owner->addColumn(table);
  });
  // The column acted on is fixed at the click, from the list this section was built with.
  connect(delete_, &QToolButton::clicked, this, [this, owner] {
    if (const auto column = chosen(); column && owner) owner->deleteColumn(*column);
  });
  // The step is -1 for up and 1 for down. follow() disables the button that would move the column
  // past either end.
  for (const auto& [button, step] : {std::pair{up_, -1}, std::pair{down_, 1}})
    connect(button, &QToolButton::clicked, this, [this, owner, step] {
      if (const auto column = chosen(); column && owner)
        owner->run(QStringLiteral("moveColumn"), {column->id.toStdString(), step});
    });
  // A null item means the list lost its current row. That does not clear the model's choice here;
  // the selection handler below does the clearing.
  connect(list_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
    if (item) model_.setChosenColumn(item->data(Qt::UserRole).toString());
  });
  // A row can be deselected and still be the current one, as with a Ctrl-click in single
  // selection, and then currentItemChanged is not sent. The test of chosen() avoids clearing a
  // choice that is already gone.
  connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
    tintRows();
    if (list_->selectedItems().isEmpty() && chosen()) model_.setChosenColumn(std::nullopt);
  });
  connect(&model, &AppModel::chosenColumnChanged, this, &ColumnsSection::follow);
  follow();
}

void ColumnsSection::fillList() {
  header_->setText(L(QStringLiteral("컬럼 {0}"), QString::number(data_.columns.size())));
  list_->setFixedHeight(ColumnRules::listHeight(int(data_.columns.size())));
  const QSignalBlocker quiet(list_); // refilling is no choice of the user's
  list_->clear();
  for (const Column& column : data_.columns) {
    auto* item = new QListWidgetItem(list_);
    // The id travels with the row, and the currentItemChanged handler reads it from this role to
    // tell the model what was picked.
    item->setData(Qt::UserRole, column.id);
    item->setData(Qt::AccessibleTextRole, QStringLiteral("columns.row.") + column.id);
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(4, 0, 4, 0);
    line->setSpacing(6);
    auto* icon = new QLabel(row);
    icon->setFixedWidth(12);
    icon->setText(column.pk ? QStringLiteral("●") : QStringLiteral("○"));
    if (column.pk) {
      QPalette yellow = icon->palette();
      // The yellow sits in this label's own WindowText colour. The dot is not marked greyed, so
      // tintRows() gives it that role and the yellow shows while the row is not chosen.
      yellow.setColor(QPalette::WindowText, QColor(0xff, 0xcc, 0x00));
      icon->setPalette(yellow);
    } else {
      icon->setProperty(greyed, true);
    }
    line->addWidget(icon);
    // A long name or type gives up width with an ellipsis instead of running under its neighbour.
    auto* name = new ElidedLabel(column.name, 48, row);
    name->setObjectName(QStringLiteral("columns.row.name"));
    line->addWidget(name, 1);
    auto* type = new ElidedLabel(ColumnRules::typeLabel(column, data_.types), 48, row);
    type->setObjectName(QStringLiteral("columns.row.type"));
    type->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    type->setProperty(greyed, true);
    line->addWidget(type, 0);
    if (column.nullable) {
      auto* n = new QLabel(QStringLiteral("N"), row);
      n->setProperty(greyed, true);
      line->addWidget(n);
    }
    // The list does not measure a widget set on an item, so the row height has to be given here.
    item->setSizeHint(QSize(0, 24));
    // The list takes ownership of the row widget, and the clear() of the next refill removes it
    // with its item.
    list_->setItemWidget(item, row);
  }
  tintRows();
}

void ColumnsSection::tintRows() {
  // Quiet texts are grey on the list, and every text takes the selection's own colour on the
  // chosen row: grey on the selection's blue cannot be read.
  for (int i = 0; i < list_->count(); ++i) {
    QWidget* row = list_->itemWidget(list_->item(i));
    if (!row) continue;
    const bool chosen = list_->item(i)->isSelected();
    // Only the palette role is switched, not the palette, so the key dot turns yellow again once
    // its row is no longer chosen.
    for (QLabel* label : row->findChildren<QLabel*>())
      label->setForegroundRole(chosen                           ? QPalette::HighlightedText
                               : label->property(greyed).toBool() ? QPalette::PlaceholderText
                                                                 : QPalette::WindowText);
  }
}

// Equal data changes nothing, which keeps the rows and the selection as they are. Otherwise
// follow() must come after fillList(), because clearing the list drops its current row and
// follow() sets it again from the model.
void ColumnsSection::setData(CoreEngine::Columns data) {
  if (data == data_) return;
  data_ = std::move(data);
  fillList();
  follow();
}

QToolButton* ColumnsSection::button(const QString& symbol, const QString& help, const QString& id) {
  auto* b = new QToolButton(this);
  b->setObjectName(id);
  b->setAutoRaise(true);
  b->setIcon(AppIcons::icon(symbol));
  b->setToolTip(help);
  return b;
}

// Gives a copy of the column. The result is empty when nothing is chosen and also when the model's
// id is not in this table's data, for example after that column was deleted.
std::optional<Column> ColumnsSection::chosen() const {
  const auto& id = model_.chosenColumn();
  if (!id) return std::nullopt;
  for (const Column& column : data_.columns)
    if (column.id == *id) return column;
  return std::nullopt;
}

// Brings everything in line with the model's choice and can be called repeatedly. With no chosen
// column the index is -1, which leaves the list without a current row.
void ColumnsSection::follow() {
  const auto column = chosen();
  const int at = column ? int(std::find_if(data_.columns.begin(), data_.columns.end(),
                                           [&](const Column& c) { return c.id == column->id; }) -
                              data_.columns.begin())
                        : -1;
  {
    const QSignalBlocker quiet(list_);
    list_->setCurrentRow(at);
  }
  tintRows(); // the quiet choice above sends no selection signal
  delete_->setEnabled(column.has_value());
  // With three columns, index 0 enables only down, index 1 both, and index 2 only up, since 2 < 2
  // is false.
  up_->setEnabled(column && at > 0);
  down_->setEnabled(column && at < data_.columns.size() - 1);
  // The fields of another column start afresh; the same column keeps its editor.
  const QString key = column ? column->id : QString();
  // Keeping the editor for the same column lets a data refresh update its fields in place. With
  // nothing chosen the key is empty, the cast of the hint label gives null, and the hint stays.
  // The test of below_ covers the first call, when there is no widget yet.
  if (below_ && belowOf_ == key) {
    if (auto* fields = qobject_cast<ColumnFields*>(below_)) fields->setColumn(*column, data_.types);
    return;
  }
  delete below_;
  belowOf_ = key;
  if (column) {
    below_ = new ColumnFields(model_, *column, data_.types, this);
  } else {
    auto* hint = new QLabel(L(QStringLiteral("컬럼을 고르면 이름 · 타입 · 길이 · 키 · 주석을 고칩니다.")), this);
    hint->setObjectName(QStringLiteral("columns.hint"));
    hint->setWordWrap(true);
    hint->setForegroundRole(QPalette::PlaceholderText);
    below_ = hint;
  }
  layout()->addWidget(below_);
  below_->show();
}

// One instance serves one column for its whole life: the id is fixed here and the handlers send
// it. setColumn() may therefore only bring newer data of the same column.
ColumnFields::ColumnFields(AppModel& model, Column column, QList<CoreEngine::Columns::TypeOption> types, QWidget* parent)
    : QWidget(parent), model_(&model), id_(column.id) {
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(8, 8, 8, 8);
  stack->setSpacing(6);
  QPointer<AppModel> owner(&model);
  // Copied for the handlers because column itself is moved away at the end of the constructor.
  const QString id = column.id;
  name_ = new CommitField(L(QStringLiteral("이름")), column.name, QStringLiteral("column.name"), false, QString(),
                          [owner, id](const QString& text) {
                            if (owner) CommitField::settle(CommitField::committing(), owner, updateOne(*owner, id, "name", text.toStdString()));
                          });
  stack->addWidget(name_);
  auto* typeRow = new QHBoxLayout;
  typeRow->addWidget(new QLabel(L(QStringLiteral("타입"))));
  type_ = new QComboBox;
  type_->setObjectName(QStringLiteral("column.type"));
  typeRow->addWidget(type_, 1);
  stack->addLayout(typeRow);
  // The code kept as item data is sent, not the index, because the entries are rebuilt to follow
  // the stored type and an index has no lasting meaning.
  connect(type_, &QComboBox::activated, this, [this](int index) {
    if (model_) updateOne(*model_, id_, "type", type_->itemData(index).toLongLong());
  });
  // A text that is no size is refused with its reason and the stored size shown again; sending it
  // as "no length" would silently drop the stored value. "10,2" gives a precision and a scale.
  length_ = new CommitField(L(QStringLiteral("길이")), QString(), QStringLiteral("column.length"), false, QString(),
                            [this, owner, id](const QString& text) {
                              if (!owner) return;
                              const auto typed = ColumnRules::size(text);
                              if (!typed) {
                                const QString why = L(QStringLiteral("길이는 정수로, 정밀도와 소수 자릿수는 10,2 처럼 적으세요: {0}"), text);
                                owner->setError(why);
                                if (CommitField* field = CommitField::committing()) field->refuse(why);
                                return;
                              }
                              // Compares with the size setColumn() stored last, read at the commit
                              // and not when the field was made, which is why this handler
                              // captures this. An unchanged size gives no changes and sends no
                              // command.
                              nlohmann::json changes = ColumnRules::sizeChanges(storedLength_, storedScale_, *typed);
                              if (changes.empty()) return;
                              CommitField::settle(CommitField::committing(), owner,
                                                  owner->run(QStringLiteral("updateColumn"), {id.toStdString(), std::move(changes)}));
                            });
  stack->addWidget(length_);
  pk_ = new QCheckBox(L(QStringLiteral("기본 키(PK)")));
  pk_->setObjectName(QStringLiteral("column.pk"));
  nullable_ = new QCheckBox(L(QStringLiteral("NULL 허용")));
  nullable_->setObjectName(QStringLiteral("column.nullable"));
  stack->addWidget(pk_);
  stack->addWidget(nullable_);
  // clicked comes only from the user. The setChecked() calls in setColumn() do not send it, so
  // filling in the boxes cannot start an update.
  connect(pk_, &QCheckBox::clicked, this, [this](bool on) {
    if (model_) updateOne(*model_, id_, "primaryKey", on);
  });
  connect(nullable_, &QCheckBox::clicked, this, [this](bool on) {
    if (model_) updateOne(*model_, id_, "nullable", on);
  });
  doc_ = new CommitText(L(QStringLiteral("주석")), column.doc, QStringLiteral("column.doc"), [owner, id](const QString& text) {
    if (owner) updateOne(*owner, id, "documentation", text.toStdString());
  });
  stack->addWidget(doc_);
  // Must come last, since it writes into every widget made above; the length field was created
  // empty and gets its text here.
  setColumn(std::move(column), std::move(types));
}

void ColumnFields::setColumn(Column column, QList<CoreEngine::Columns::TypeOption> types) {
  name_->setValue(column.name);
  {
    // The entries follow the stored type; a choice of the user's only comes from activated().
    const QSignalBlocker quiet(type_);
    type_->clear();
    for (const auto& [label, code] : ColumnRules::typeEntries(column, types)) type_->addItem(label, qlonglong(code));
    // A column without a type looks for the code -1. When no entry carries the code, findData()
    // returns -1 and the box shows no choice.
    type_->setCurrentIndex(type_->findData(qlonglong(column.type.value_or(-1))));
  }
  // Remembered before the field is filled, as the base that the next typed size is compared with.
  storedLength_ = column.length;
  storedScale_ = column.scale;
  length_->setValue(ColumnRules::sizeText(column.length, column.scale));
  // A type without a size has nothing to type here.
  length_->field()->setEnabled(ColumnRules::sizeParts(column, types) > 0 || column.length);
  pk_->setChecked(column.pk);
  nullable_->setChecked(column.nullable);
  // While the column is a primary key its NULL box cannot be changed; it opens again when data
  // arrives with pk off.
  nullable_->setEnabled(!column.pk);
  doc_->setValue(column.doc);
}

// Draws only the faint rounded backdrop. The child widgets paint themselves on top, kept 8 points
// from the edge by the layout's margins.
void ColumnFields::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  Look::roundBox(p, QRectF(rect()), 6, Look::primary(this, 0.04));
}
