/*
 * Shows one table or view in a window-modal dialog with pages for general data, columns, indexes
 * and relationships. The spec, the chosen tab, the inspected element and its columns live in the
 * model, and its signals drive the sheet. rebuild() updates the shown page in place where
 * refreshPage() can, and otherwise builds a new one. Edits go to the model at once, without an
 * Apply step; when they change the edit state, reload() reads the spec again, which leads back to
 * rebuild().
 */
#include "Forms/TableSheet.h"

#include "Forms/FocusCarry.h"
#include "Bridge/FormObject.h"
#include "Forms/SheetLabels.h"
#include "Views/ShortcutTable.h"
#include "Forms/ColumnsSection.h"
#include "Views/CommitField.h"
#include "Views/CommitText.h"
#include "Window/AppModel.h"

#include "KestrovaServer/Words.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoro/QCoroTimer>

using FormObject::text;

namespace {

using SheetLabels::bold;
using SheetLabels::secondary;

// A list of objects of the table data, each as an object (anything else reads as empty).
std::vector<JSONValue::Object> objects(const JSONValue::Object& data, const char* key) {
  std::vector<JSONValue::Object> out;
  const JSONValue::Array items = FormObject::list(data, key);
  for (const JSONValue& item : items) out.push_back(item.object() ? *item.object() : JSONValue::Object());
  return out;
}

// The card behind an index: a rounded rectangle faintly filled with the text colour.
class Card : public QFrame {
public:
  using QFrame::QFrame;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette().color(QPalette::WindowText);
    // Scales the alpha the text colour already has, so a translucent colour stays in proportion;
    // capsules are filled a little more strongly than cards.
    fill.setAlphaF(fill.alphaF() * (radius_ > 0 ? 0.045 : 0.06));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    // Half the height makes the ends half circles: a capsule 24 high gets a radius of 12.
    const double r = radius_ > 0 ? radius_ : height() / 2.0;
    p.drawRoundedRect(QRectF(rect()), r, r);
  }

public:
  double radius_ = 10; // 0: a capsule
};

} // namespace

// Pairs of the code sent as an index's kind and the label shown for it. The list is built on the
// first call, so the labels are looked up once and then kept.
const QList<std::pair<QString, QString>>& TableSheet::indexKinds() {
  static const QList<std::pair<QString, QString>> kinds{{QStringLiteral("index"), L(QStringLiteral("인덱스"))},
                                                        {QStringLiteral("unique"), L(QStringLiteral("고유 인덱스"))},
                                                        {QStringLiteral("constraint"), L(QStringLiteral("고유 제약"))}};
  return kinds;
}

// The column preselected for a new index: the picked one while it still exists, else the first
// outside the primary key, else the very first. With a (key), b and c and nothing picked the
// answer is b; if all three are key columns it is a. A picked id that has left the list falls
// through to the same rules, and an empty list gives an empty id.
QString TableSheet::firstColumn(const nlohmann::json& allColumns, const QString& picked) {
  if (!allColumns.is_array() || allColumns.empty()) return {};
  const auto id = [](const nlohmann::json& c) {
    return c.is_object() && c.value("id", nlohmann::json()).is_string() ? QString::fromStdString(c["id"].get<std::string>()) : QString();
  };
  for (const auto& c : allColumns)
    if (!picked.isEmpty() && id(c) == picked) return picked;
  for (const auto& c : allColumns)
    if (!(c.is_object() && c.value("pk", nlohmann::json()).is_boolean() && c["pk"].get<bool>())) return id(c);
  return id(allColumns.front());
}

TableSheet::TableSheet(AppModel& model, QWidget* parent)
    : QDialog(parent), model_(model), title_(nullptr), name_(nullptr), tabs_(new QTabBar(this)), scroll_(new QScrollArea(this)) {
  setObjectName(QStringLiteral("tableSheet"));
  setWindowModality(Qt::WindowModal);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 20, 20, 20);
  layout->setSpacing(12);
  auto* header = new QHBoxLayout();
  title_ = SheetLabels::title(QString(), this);
  header->addWidget(title_);
  name_ = secondary(QString(), this);
  name_->setObjectName(QStringLiteral("tableSpec.shownName"));
  // The name's own width is ignored in the layout, so a long name is cut off instead of pushing
  // the header wider.
  name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  header->addWidget(name_, 1);
  layout->addLayout(header);

  tabs_->setObjectName(QStringLiteral("tableSpec.tabs"));
  tabs_->setExpanding(false);
  tabs_->setDrawBase(false);
  // Changing tabs in rebuild() raises this signal too; building_ keeps those steps from
  // overwriting the tab stored in the model. The index is -1 when the last tab is removed.
  connect(tabs_, &QTabBar::currentChanged, this, [this](int i) {
    if (!building_ && i >= 0) model_.setTableSpecTab(tabs_->tabData(i).toInt());
  });
  layout->addWidget(tabs_);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  layout->addWidget(scroll_, 1);

  auto* footer = new QHBoxLayout();
  footer->addWidget(SheetLabels::caption(ShortcutTable::shown(L(QStringLiteral("⌘Z 로 되돌립니다"))), this));
  footer->addStretch();
  auto* close = new QPushButton(L(QStringLiteral("닫기")), this);
  close->setObjectName(QStringLiteral("tableSpec.close"));
  // Push buttons in a dialog are auto-default unless told otherwise, and Return in a text field
  // could then press one. The other push buttons of the sheet turn it off for the same reason.
  close->setAutoDefault(false);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  footer->addWidget(close);
  layout->addLayout(footer);

  // Clears the spec whichever way the dialog finishes. The handlers connected below return early
  // once there is no spec.
  connect(this, &QDialog::finished, &model_, [model = QPointer<AppModel>(&model_)] {
    if (model) model->setTableSpec(std::nullopt);
  });
  connect(&model_, &AppModel::tableSpecChanged, this, [this] { rebuild(); });
  connect(&model_, &AppModel::tableSpecTabChanged, this, [this] { rebuild(); });
  connect(&model_, &AppModel::inspectedChanged, this, [this] {
    followInspected();
    followColumns();
  });
  connect(&model_, &AppModel::columnsOfChanged, this, [this] { followColumns(); });
  // Every applied change moves the edit count: the sheet reads the table again.
  connect(&model_, &AppModel::editStateChanged, this, [this] { reload(); });
  rebuild();
  setFixedSize(560, 520);
}

// A missing or non-boolean "view" entry counts as a table.
bool TableSheet::isView() const {
  if (!model_.tableSpec()) return false;
  const auto& data = model_.tableSpec()->data;
  const auto v = data.find(QStringLiteral("view"));
  return v != data.end() && v->second.boolean() && *v->second.boolean();
}

// While this table is the inspected element, the inspected name wins over the one in the spec, so
// a rename shows as soon as the inspector's data has it, before the spec is read again.
QString TableSheet::shownName() const {
  if (!model_.tableSpec()) return {};
  const auto& inspected = model_.inspected();
  if (inspected && inspected->element && inspected->element->id == model_.tableSpec()->id && inspected->element->name)
    return *inspected->element->name;
  return text(model_.tableSpec()->data, "name");
}

// Updates the general page's fields without replacing them. Their pointers are null while another
// page is shown. The documentation comes only from the inspected element, so the field shows an
// empty text while something else is inspected.
void TableSheet::followInspected() {
  if (!model_.tableSpec()) return;
  name_->setText(shownName());
  if (nameField_) nameField_->setValue(shownName());
  if (docField_) {
    const auto& inspected = model_.inspected();
    const bool ours = inspected && inspected->element && inspected->element->id == model_.tableSpec()->id;
    docField_->setValue(ours ? inspected->element->doc : QString());
  }
}

std::optional<CoreEngine::Columns> TableSheet::ownColumns() const {
  // The window's column list is the inspected element's: only this table's is shown here.
  const auto& inspected = model_.inspected();
  if (!model_.tableSpec() || !inspected || !inspected->element || inspected->element->id != model_.tableSpec()->id)
    return std::nullopt;
  return model_.columnsOf();
}

// Acts only on the column page of a table; a view's columns come from the spec instead.
void TableSheet::followColumns() {
  if (!model_.tableSpec() || model_.tableSpecTab() != 1 || isView()) return;
  const auto data = ownColumns();
  // With both a section and data, the section takes the data. If just one of them is there, the
  // page has to gain or lose its section: rebuild() asks refreshPage(), which refuses on the same
  // mismatch, and a new page is made.
  if (columns_ && data) columns_->setData(*data);
  else if (bool(columns_) != bool(data)) rebuild();
}

void TableSheet::reload() {
  if (!model_.tableSpec()) return;
  // One reading at a time; changes landing meanwhile make one more.
  if (reloading_) {
    // Three changes that land during one reading set this flag three times but cause a single
    // further reading.
    reloadAgain_ = true;
    return;
  }
  reloading_ = true;
  // The pointers are parameters, not captures: a coroutine keeps its parameters in its own frame,
  // while captures would go with the temporary lambda. Sheet and model can both disappear during a
  // wait, so they are checked after each one.
  [](QPointer<TableSheet> self, QPointer<AppModel> model) -> QCoro::Task<void> {
    do {
      // Cleared before the reading starts, so that a change arriving during it sets the flag again
      // and the loop runs once more.
      self->reloadAgain_ = false;
      const QString table = model->tableSpec() ? model->tableSpec()->id : QString();
      // The window looks at the inspected table again by itself only while the inspector shows.
      if (!model->inspectorShown() && model->inspectedNode() == table) {
        auto inspecting = model->inspect();
        co_await inspecting;
        if (!self || !model) co_return;
      }
      auto reading = model->refreshTableSpec();
      co_await reading;
      if (!self || !model) co_return;
    } while (self->reloadAgain_);
    self->reloading_ = false;
  }(this, &model_);
}

void TableSheet::rebuild() {
  if (!model_.tableSpec()) return;
  const auto& data = model_.tableSpec()->data;
  building_ = true;
  title_->setText(isView() ? L(QStringLiteral("뷰 명세")) : L(QStringLiteral("테이블 명세")));
  setWindowTitle(title_->text());
  name_->setText(shownName());
  const auto count = [&](const char* key) { return qlonglong(FormObject::list(data, key).size()); };
  // Each tab carries its page number as data, because position and page can differ: a view has no
  // index page, so its tabs at positions 0, 1 and 2 stand for pages 0, 1 and 3.
  QList<std::pair<QString, int>> wanted{{L(QStringLiteral("일반")), 0}, {L(QStringLiteral("컬럼 {0}"), count("columns")), 1}};
  if (!isView()) wanted.append({L(QStringLiteral("인덱스 {0}"), count("indexes")), 2});
  wanted.append({L(QStringLiteral("관계 {0}"), count("relationships")), 3});
  // The same tabs take their new counts in place; another kind of table gets its own tabs.
  if (tabs_->count() != wanted.size()) {
    while (tabs_->count() > 0) tabs_->removeTab(0);
    for (const auto& [label, number] : wanted) tabs_->setTabData(tabs_->addTab(label), number);
  }
  for (int i = 0; i < wanted.size(); ++i) {
    tabs_->setTabText(i, wanted[i].first);
    tabs_->setTabData(i, wanted[i].second);
  }
  int shown = model_.tableSpecTab();
  // Page 3 takes every number without a page of its own here: -1, 7, or 2 on a view. The tab
  // stored in the model stays as it is.
  if (shown < 0 || shown > 2 || (shown == 2 && isView())) shown = 3;
  for (int i = 0; i < tabs_->count(); ++i)
    if (tabs_->tabData(i).toInt() == shown) tabs_->setCurrentIndex(i);
  building_ = false;

  // Table id and page number together name the page, for example "t1/2". An equal key means the
  // same page with newer data, which may be refreshed in place or may hand its focus on to its
  // replacement.
  const QString key = model_.tableSpec()->id + QLatin1Char('/') + QString::number(shown);
  const bool same = key == pageKey_ && scroll_->widget();
  if (same && refreshPage(shown)) return;
  pageKey_ = key;
  // These point into the page about to be replaced. They must be cleared before the builders below
  // run, since general() and columns() set them for the new page.
  nameField_ = nullptr;
  docField_ = nullptr;
  facts_ = nullptr;
  columns_ = nullptr;
  replacePage(shown == 0 ? general() : shown == 1 ? columns() : shown == 2 ? indexes() : relationships(), same);
}

// Brings the shown page up to date without replacing its fields, so that typing isn't disturbed.
// False asks rebuild() for a new page, which is the answer for indexes, relationships and a view's
// columns.
bool TableSheet::refreshPage(int tab) {
  if (tab == 0 && nameField_ && docField_ && facts_) {
    followInspected();
    QWidget* fresh = facts();
    static_cast<QBoxLayout*>(facts_->parentWidget()->layout())->replaceWidget(facts_, fresh);
    // Points facts_ at the new box and deletes the old one in one step, after the layout has let
    // go of it.
    delete std::exchange(facts_, fresh);
    return true;
  }
  if (tab == 1 && !isView()) {
    const auto data = ownColumns();
    if (bool(columns_) != bool(data)) return false;
    if (columns_) columns_->setData(*data);
    return true;
  }
  return false;
}

void TableSheet::replacePage(QWidget* content, bool carrying) {
  // The same page with new data: the field being typed in goes on in its twin. Another page: the
  // field is left, which finishes its edit.
  const FocusCarry carry(carrying ? scroll_->widget() : nullptr);
  // Taking the page out first keeps setWidget() from deleting it on the spot. A handler of one of
  // its widgets may still be running further up the call stack, so it is hidden now and deleted
  // from the event loop.
  if (QWidget* old = scroll_->takeWidget()) {
    old->hide();
    old->deleteLater();
  }
  scroll_->setWidget(content);
  content->show();
  carry.into(content);
}

QWidget* TableSheet::general() {
  auto* page = new QWidget();
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 8, 0);
  layout->setSpacing(8);
  // Copied into the commit handlers, so an edit goes to the table this page was built for even if
  // the model's spec has changed or been cleared by then.
  const QString id = model_.tableSpec()->id;
  nameField_ = new CommitField(L(QStringLiteral("이름")), shownName(), QStringLiteral("tableSpec.name"), false, QString(),
                               [this, id](const QString& name) {
                                 edit(QStringLiteral("renameNode"), {id.toStdString(), name.toStdString()});
                               },
                               page);
  layout->addWidget(nameField_);
  const auto& inspected = model_.inspected();
  const bool ours = inspected && inspected->element && inspected->element->id == id;
  // This handler holds the model and the id but not the sheet, so a commit doesn't depend on the
  // sheet still being there. It starts no reading of the spec itself; that is left to reload()
  // when the edit state changes.
  docField_ = new CommitText(L(QStringLiteral("설명")), ours ? inspected->element->doc : QString(), QStringLiteral("tableSpec.doc"),
                             [model = QPointer<AppModel>(&model_), id](const QString& doc) {
                               if (model) model->runForDialog(QStringLiteral("setDocumentation"), {id.toStdString(), doc.toStdString()});
                             },
                             page);
  layout->addWidget(docField_);
  layout->addSpacing(6);
  facts_ = facts();
  layout->addWidget(facts_);
  layout->addStretch();
  return page;
}

// Returns a box without a parent, which the caller puts into a layout. general() makes the first
// one and refreshPage() a fresh one for each later change of the data.
QWidget* TableSheet::facts() {
  auto* box = new QWidget();
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(16);
  grid->setVerticalSpacing(4);
  const auto& data = model_.tableSpec()->data;
  int row = 0;
  const auto fact = [&](const QString& label, const QString& value, bool selectable = false) {
    grid->addWidget(secondary(label, box), row, 0);
    auto* shown = new QLabel(value, box);
    if (selectable) shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(shown, row++, 1);
  };
  fact(L(QStringLiteral("유형")), text(data, "type"));
  fact(QStringLiteral("ID"), model_.tableSpec()->id, true);
  // An entry that is missing or not a string adds no row, so the grid has no blank line for it.
  const auto optional = [&](const char* key, const QString& label) {
    const auto v = data.find(QString::fromLatin1(key));
    if (v != data.end() && v->second.string()) fact(label, *v->second.string());
  };
  optional("author", L(QStringLiteral("작성")));
  optional("modified", L(QStringLiteral("수정")));
  grid->setColumnStretch(1, 1);
  return box;
}

// A view gets a plain list of names and types from the spec. A table gets the editable section,
// but only once its own columns are loaded; until then the page is empty, and followColumns() has
// it rebuilt when they arrive.
QWidget* TableSheet::columns() {
  auto* page = new QWidget();
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 8, 0);
  if (isView()) {
    auto* grid = new QGridLayout();
    int row = 0;
    for (const auto& c : objects(model_.tableSpec()->data, "columns")) {
      grid->addWidget(new QLabel(text(c, "name"), page), row, 0);
      grid->addWidget(secondary(text(c, "type"), page), row++, 1, Qt::AlignRight);
    }
    layout->addLayout(grid);
  } else if (const auto data = ownColumns()) {
    columns_ = new ColumnsSection(model_, model_.tableSpec()->id, *data, page);
    layout->addWidget(columns_);
  }
  layout->addStretch();
  return page;
}

QWidget* TableSheet::indexes() {
  auto* page = new QWidget();
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 8, 0);
  layout->setSpacing(8);
  const auto& data = model_.tableSpec()->data;
  const auto all = FormObject::plain(JSONValue(FormObject::list(data, "allColumns")));
  const auto list = objects(data, "indexes");
  if (list.empty()) layout->addWidget(secondary(L(QStringLiteral("인덱스 · 고유 제약이 없습니다.")), page));
  for (const auto& index : list) layout->addWidget(indexCard(FormObject::plain(JSONValue(index)), all, page));
  // An index is created with one column, so a table without columns gets no row for adding one.
  if (!all.empty()) {
    layout->addSpacing(4);
    auto* row = new QHBoxLayout();
    row->addWidget(new QLabel(L(QStringLiteral("종류")), page));
    auto* kind = new QComboBox(page);
    kind->setObjectName(QStringLiteral("tableSpec.index.newKind"));
    for (const auto& [code, label] : indexKinds()) {
      kind->addItem(label, code);
      if (code == newKind_) kind->setCurrentIndex(kind->count() - 1);
    }
    // activated comes only from the user's choice, so preselecting an entry above doesn't count as
    // one. The choice is kept in the sheet because this page is built anew whenever its data
    // changes.
    connect(kind, &QComboBox::activated, this, [this, kind](int i) { newKind_ = kind->itemData(i).toString(); });
    row->addWidget(kind);
    row->addWidget(new QLabel(L(QStringLiteral("컬럼")), page));
    auto* column = new QComboBox(page);
    column->setObjectName(QStringLiteral("tableSpec.index.newColumn"));
    const QString first = firstColumn(all, newColumn_);
    for (const auto& c : all) {
      const QString id = QString::fromStdString(c.value("id", std::string()));
      column->addItem(QString::fromStdString(c.value("name", std::string())), id);
      if (id == first) column->setCurrentIndex(column->count() - 1);
    }
    connect(column, &QComboBox::activated, this, [this, column](int i) { newColumn_ = column->itemData(i).toString(); });
    row->addWidget(column);
    auto* add = new QPushButton(L(QStringLiteral("+ 인덱스 추가")), page);
    add->setObjectName(QStringLiteral("tableSpec.index.new"));
    add->setAutoDefault(false);
    connect(add, &QPushButton::clicked, this, [this, all] {
      // Worked out again at the press, since the picker may have changed newColumn_ after the page
      // was built. Picking a unique index on column c2 sends an empty name, the kind "unique" and
      // c2 as the only column.
      const QString first = firstColumn(all, newColumn_);
      nlohmann::json index = {{"name", ""}, {"kind", newKind_.toStdString()}, {"columns", {first.toStdString()}}};
      edit(QStringLiteral("addIndex"), {model_.tableSpec()->id.toStdString(), std::move(index)});
    });
    row->addWidget(add);
    row->addStretch();
    layout->addLayout(row);
  }
  layout->addStretch();
  return page;
}

// One index as a card: its name, its kinds, a delete button and its columns as capsules in index
// order. Changes go out as updateIndex with just the changed field; the card itself changes when
// the page is built again.
QWidget* TableSheet::indexCard(const nlohmann::json& index, const nlohmann::json& allColumns, QWidget* parent) {
  const std::string indexId = index.value("id", std::string());
  const QString prefix = QStringLiteral("tableSpec.index.") + QString::fromStdString(indexId);
  auto* card = new Card(parent);
  auto* layout = new QVBoxLayout(card);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->setSpacing(6);
  layout->addWidget(new CommitField(L(QStringLiteral("이름")), QString::fromStdString(index.value("name", std::string())),
                                    prefix + QStringLiteral(".name"), false, QString(),
                                    [this, indexId](const QString& name) {
                                      edit(QStringLiteral("updateIndex"), {indexId, {{"name", name.toStdString()}}});
                                    },
                                    card));
  auto* kinds = new QHBoxLayout();
  kinds->setSpacing(4);
  const QString current = QString::fromStdString(index.value("kind", std::string()));
  for (const auto& [code, label] : indexKinds()) {
    auto* b = new QPushButton(label, card);
    b->setObjectName(prefix + QStringLiteral(".kind.") + code);
    b->setAutoDefault(false);
    b->setCheckable(true);
    b->setChecked(code == current);
    connect(b, &QPushButton::clicked, this, [this, b, indexId, code = code, current] {
      // A checkable button has already toggled itself when clicked arrives. Setting it back keeps
      // the stored kind marked until an edit has gone through and the page is rebuilt; pressing
      // the current kind sends nothing.
      b->setChecked(code == current);
      if (code != current) edit(QStringLiteral("updateIndex"), {indexId, {{"kind", code.toStdString()}}});
    });
    kinds->addWidget(b);
  }
  kinds->addStretch();
  auto* del = new QPushButton(L(QStringLiteral("삭제")), card);
  del->setObjectName(prefix + QStringLiteral(".delete"));
  del->setAutoDefault(false);
  QPalette red = del->palette();
  red.setColor(QPalette::ButtonText, QColor(0xd7, 0x26, 0x1e));
  del->setPalette(red);
  connect(del, &QPushButton::clicked, this, [this, indexId] { edit(QStringLiteral("deleteIndex"), {indexId}); });
  kinds->addWidget(del);
  layout->addLayout(kinds);

  // The index's column ids as shown when a button is pressed.
  std::vector<std::string> ids;
  const nlohmann::json cols = index.value("columns", nlohmann::json::array());
  for (const auto& c : cols) ids.push_back(c.is_object() ? c.value("id", std::string()) : std::string());
  // Sends the complete ordered list of column ids, so moving, removing and adding are the same
  // edit with a different list. The handlers below hold their own copies of the ids, as this card
  // goes away with the next rebuild.
  const auto send = [this, indexId](std::vector<std::string> list) {
    edit(QStringLiteral("updateIndex"), {indexId, {{"columns", list}}});
  };
  auto* chips = new QHBoxLayout();
  chips->setSpacing(4);
  for (size_t i = 0; i < ids.size(); ++i) {
    const QString columnId = QString::fromStdString(ids[i]);
    auto* chip = new Card(card);
    chip->radius_ = 0;
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(6, 2, 6, 2);
    row->setSpacing(2);
    const auto tool = [&](const QString& symbol, const QString& help, const QString& name) {
      auto* b = new QToolButton(chip);
      b->setText(symbol);
      b->setToolTip(help);
      b->setAutoRaise(true);
      b->setObjectName(prefix + name + columnId);
      row->addWidget(b);
      return b;
    };
    // The first column has nothing before it and gets no such button. Moving c in a, b, c swaps
    // positions 1 and 2 and sends a, c, b.
    if (i >= 1) {
      connect(tool(QStringLiteral("◂"), L(QStringLiteral("앞으로")), QStringLiteral(".forward.")), &QToolButton::clicked, this,
              [send, ids, i] {
                auto moved = ids;
                std::swap(moved[i - 1], moved[i]);
                send(moved);
              });
    }
    const nlohmann::json& c = cols[i];
    row->addWidget(new QLabel(QString::fromStdString(c.is_object() ? c.value("name", std::string()) : std::string()), chip));
    // The only column of an index has no remove button, so it can't be taken out here.
    if (ids.size() >= 2) {
      connect(tool(QStringLiteral("✕"), L(QStringLiteral("빼기")), QStringLiteral(".remove.")), &QToolButton::clicked, this,
              [send, ids, i] {
                // Filters by id, not by position: a column listed twice would lose both entries.
                std::vector<std::string> kept;
                for (const auto& id : ids)
                  if (id != ids[i]) kept.push_back(id);
                send(kept);
              });
    }
    chips->addWidget(chip);
  }
  // Columns of the table that the index doesn't hold yet. When none is left the add button is
  // missing; a chosen one goes to the end of the index's order.
  std::vector<std::pair<std::string, QString>> offered;
  for (const auto& c : allColumns) {
    const std::string id = c.value("id", std::string());
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) offered.push_back({id, QString::fromStdString(c.value("name", std::string()))});
  }
  if (!offered.empty()) {
    auto* more = new QToolButton(card);
    more->setObjectName(prefix + QStringLiteral(".add"));
    more->setText(QStringLiteral("＋"));
    more->setToolTip(L(QStringLiteral("컬럼 더하기")));
    more->setAutoRaise(true);
    more->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(more);
    for (const auto& [id, name] : offered) {
      auto* action = menu->addAction(name);
      action->setObjectName(prefix + QStringLiteral(".add.") + QString::fromStdString(id));
      connect(action, &QAction::triggered, this, [send, ids, id = id] {
        auto grown = ids;
        grown.push_back(id);
        send(grown);
      });
    }
    more->setMenu(menu);
    chips->addWidget(more);
  }
  chips->addStretch();
  layout->addLayout(chips);
  return card;
}

QWidget* TableSheet::relationships() {
  auto* page = new QWidget();
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 8, 0);
  const auto list = objects(model_.tableSpec()->data, "relationships");
  if (list.empty()) layout->addWidget(secondary(L(QStringLiteral("관계가 없습니다.")), page));
  auto* grid = new QGridLayout();
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(6);
  if (!list.empty()) {
    grid->addWidget(bold(L(QStringLiteral("관계")), page), 0, 0);
    grid->addWidget(bold(L(QStringLiteral("참조(부모)")), page), 0, 1);
    grid->addWidget(bold(L(QStringLiteral("FK 테이블(자식)")), page), 0, 2);
  }
  int row = 1;
  for (const auto& r : list) {
    for (int column = 0; column < 3; ++column) {
      auto* cell = new QLabel(text(r, column == 0 ? "name" : column == 1 ? "parent" : "child"), page);
      // The names' own widths are ignored, so the equal stretch below shares the space among the
      // three columns and long names are cut off; 60 is the least each keeps.
      cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
      cell->setMinimumWidth(60);
      grid->addWidget(cell, row, column);
    }
    const QString fk = text(r, "fk");
    auto* open = new QPushButton(L(QStringLiteral("명세…")), page);
    open->setObjectName(QStringLiteral("tableSpec.rel.") + fk);
    open->setAutoDefault(false);
    connect(open, &QPushButton::clicked, this, [this, fk] {
      // Taken before reject(), because a sheet set to delete itself on closing may be gone before
      // the wait is over. The coroutine therefore gets the model pointer and the relationship's id
      // as parameters and uses nothing of the sheet.
      QPointer<AppModel> model(&model_);
      reject();
      // The table sheet goes first; the relationship's sheet follows once it has left.
      [](QPointer<AppModel> model, QString fk) -> QCoro::Task<void> {
        QTimer pause;
        pause.setSingleShot(true);
        pause.setTimerType(Qt::PreciseTimer);
        pause.start(300);
        co_await pause;
        if (!model) co_return;
        auto opening = model->openSpec(fk);
        co_await opening;
      }(model, fk);
    });
    grid->addWidget(open, row++, 3);
  }
  for (int column = 0; column < 3; ++column) grid->setColumnStretch(column, 1);
  layout->addLayout(grid);
  layout->addStretch();
  return page;
}

// Runs one operation on the model and then reads the spec again, whatever result the operation
// gave. The coroutine holds guarded pointers to the model and the field and nothing of the sheet,
// so it can finish after the sheet has closed. committing() is read at the call itself, before
// anything is waited for, and settle() gets that field together with the running edit.
void TableSheet::edit(QString op, std::vector<nlohmann::json> args) {
  [](QPointer<AppModel> model, QPointer<CommitField> field, QString op, std::vector<nlohmann::json> args) -> QCoro::Task<void> {
    if (!model) co_return;
    auto running = CommitField::settle(field, model, model->runForDialog(op, std::move(args)));
    co_await running;
    if (!model) co_return;
    auto reading = model->refreshTableSpec();
    co_await reading;
  }(&model_, CommitField::committing(), std::move(op), std::move(args));
}
