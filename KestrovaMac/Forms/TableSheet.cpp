#include "Forms/TableSheet.h"

#include "Forms/FormChoice.h"
#include "Forms/FormObject.h"
#include "Window/AppModel.h"

#include "KestrovaServer/Words.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using FormObject::text;

TableSheet::TableSheet(AppModel& model, QWidget* parent) : QDialog(parent), model_(model), tabs_(new QTabWidget(this)) {
  setObjectName(QStringLiteral("tableSheet"));
  setWindowModality(Qt::WindowModal);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  buttons->button(QDialogButtonBox::Close)->setText(L(QStringLiteral("닫기")));
  connect(buttons, &QDialogButtonBox::rejected, this, [this] {
    model_.setTableSpec(std::nullopt);
    reject();
  });
  layout->addWidget(buttons);
  connect(&model_, &AppModel::tableSpecChanged, this, [this] { rebuild(); });
  connect(&model_, &AppModel::tableSpecTabChanged, this, [this] { tabs_->setCurrentIndex(model_.tableSpecTab()); });
  rebuild();
  resize(520, 460);
}

void TableSheet::rebuild() {
  const int tab = tabs_->currentIndex();
  while (tabs_->count() > 0) tabs_->widget(0)->deleteLater(), tabs_->removeTab(0);
  indexes_ = nullptr;
  if (!model_.tableSpec()) return;
  const JSONValue::Object& spec = model_.tableSpec()->data;
  setWindowTitle(L(QStringLiteral("테이블 명세: {0}"), text(spec, "name")));

  auto* general = new QWidget(tabs_);
  auto* facts = new QFormLayout(general);
  facts->addRow(L(QStringLiteral("이름")), new QLabel(text(spec, "name"), general));
  if (!text(spec, "author").isEmpty()) facts->addRow(L(QStringLiteral("만든 이")), new QLabel(text(spec, "author"), general));
  auto* columns = new QListWidget(general);
  columns->setObjectName(QStringLiteral("columns"));
  for (const JSONValue& c : FormObject::list(spec, "columns"))
    if (const auto* o = c.object()) columns->addItem(text(*o, "name") + QStringLiteral(" : ") + text(*o, "type"));
  facts->addRow(L(QStringLiteral("컬럼")), columns);
  tabs_->addTab(general, L(QStringLiteral("일반")));

  auto* indexTab = new QWidget(tabs_);
  auto* indexLayout = new QVBoxLayout(indexTab);
  indexes_ = new QListWidget(indexTab);
  indexes_->setObjectName(QStringLiteral("indexes"));
  for (const JSONValue& i : FormObject::list(spec, "indexes"))
    if (const auto* o = i.object()) {
      QStringList names;
      for (const JSONValue& c : FormObject::list(*o, "columns"))
        if (const auto* col = c.object()) names.append(text(*col, "name"));
      auto* item = new QListWidgetItem(QStringLiteral("%1 (%2) — %3").arg(text(*o, "name"), text(*o, "kind"), names.join(QStringLiteral(", "))), indexes_);
      item->setData(Qt::UserRole, text(*o, "id"));
    }
  indexLayout->addWidget(indexes_);
  auto* editor = new QFormLayout();
  indexName_ = new QLineEdit(indexTab);
  indexName_->setObjectName(QStringLiteral("indexName"));
  editor->addRow(L(QStringLiteral("이름")), indexName_);
  indexKind_ = new FormChoice({{QStringLiteral("INDEX"), "index"}, {QStringLiteral("UNIQUE"), "unique"}, {L(QStringLiteral("제약")), "constraint"}},
                              "index", indexTab);
  indexKind_->setObjectName(QStringLiteral("indexKind"));
  editor->addRow(L(QStringLiteral("종류")), indexKind_);
  indexColumns_ = new QListWidget(indexTab);
  indexColumns_->setObjectName(QStringLiteral("indexColumns"));
  for (const JSONValue& c : FormObject::list(spec, "allColumns"))
    if (const auto* o = c.object()) {
      auto* item = new QListWidgetItem(text(*o, "name"), indexColumns_);
      item->setData(Qt::UserRole, text(*o, "id"));
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(Qt::Unchecked);
    }
  editor->addRow(L(QStringLiteral("컬럼")), indexColumns_);
  indexLayout->addLayout(editor);
  auto* row = new QHBoxLayout();
  const auto button = [&](const QString& label, const char* name, void (TableSheet::*act)()) {
    auto* b = new QPushButton(label, indexTab);
    b->setObjectName(QString::fromLatin1(name));
    b->setEnabled(model_.canEdit());
    connect(b, &QPushButton::clicked, this, act);
    row->addWidget(b);
  };
  button(L(QStringLiteral("새 인덱스")), "addIndex", &TableSheet::addIndex);
  button(L(QStringLiteral("저장")), "saveIndex", &TableSheet::saveIndex);
  button(L(QStringLiteral("삭제")), "deleteIndex", &TableSheet::deleteIndex);
  row->addStretch();
  indexLayout->addLayout(row);
  connect(indexes_, &QListWidget::currentRowChanged, this, [this](int r) { showIndex(r); });
  tabs_->addTab(indexTab, L(QStringLiteral("인덱스")));

  auto* relations = new QListWidget(tabs_);
  relations->setObjectName(QStringLiteral("relationships"));
  for (const JSONValue& r : FormObject::list(spec, "relationships"))
    if (const auto* o = r.object()) {
      auto* item = new QListWidgetItem(QStringLiteral("%1: %2 → %3").arg(text(*o, "name"), text(*o, "parent"), text(*o, "child")), relations);
      item->setData(Qt::UserRole, text(*o, "fk"));
    }
  connect(relations, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    model_.openSpec(item->data(Qt::UserRole).toString());
  });
  tabs_->addTab(relations, L(QStringLiteral("관계")));
  tabs_->setCurrentIndex(tab >= 0 ? tab : model_.tableSpecTab());
}

void TableSheet::showIndex(int row) {
  if (!model_.tableSpec() || row < 0) return;
  const auto list = FormObject::list(model_.tableSpec()->data, "indexes");
  if (row >= int(list.size()) || !list[row].object()) return;
  const auto& index = *list[row].object();
  indexName_->setText(text(index, "name"));
  indexKind_->setCurrentIndex(indexKind_->findText(text(index, "kind") == QStringLiteral("constraint")
                                                       ? L(QStringLiteral("제약")) : text(index, "kind").toUpper()));
  QSet<QString> chosen;
  for (const JSONValue& c : FormObject::list(index, "columns"))
    if (const auto* col = c.object()) chosen.insert(text(*col, "id"));
  for (int i = 0; i < indexColumns_->count(); ++i)
    indexColumns_->item(i)->setCheckState(chosen.contains(indexColumns_->item(i)->data(Qt::UserRole).toString()) ? Qt::Checked : Qt::Unchecked);
}

nlohmann::json TableSheet::editedIndex() const {
  static const char* const kinds[] = {"index", "unique", "constraint"};
  nlohmann::json columns = nlohmann::json::array();
  for (int i = 0; i < indexColumns_->count(); ++i)
    if (indexColumns_->item(i)->checkState() == Qt::Checked)
      columns.push_back(indexColumns_->item(i)->data(Qt::UserRole).toString().toStdString());
  nlohmann::json out = {{"kind", kinds[std::clamp(indexKind_->currentIndex(), 0, 2)]}, {"columns", columns}};
  if (!indexName_->text().trimmed().isEmpty()) out["name"] = indexName_->text().trimmed().toStdString();
  return out;
}

void TableSheet::addIndex() {
  if (!model_.tableSpec()) return;
  run(QStringLiteral("addIndex"), {model_.tableSpec()->id.toStdString(), editedIndex()});
}

void TableSheet::saveIndex() {
  if (!indexes_ || !indexes_->currentItem()) return;
  run(QStringLiteral("updateIndex"), {indexes_->currentItem()->data(Qt::UserRole).toString().toStdString(), editedIndex()});
}

void TableSheet::deleteIndex() {
  if (!indexes_ || !indexes_->currentItem()) return;
  run(QStringLiteral("deleteIndex"), {indexes_->currentItem()->data(Qt::UserRole).toString().toStdString()});
}

void TableSheet::run(QString op, std::vector<nlohmann::json> args) {
  [](QPointer<AppModel> model, QString op, std::vector<nlohmann::json> args) -> QCoro::Task<void> {
    if (!model) co_return;
    const auto applied = co_await model->runForDialog(op, std::move(args));
    if (model && applied) co_await model->refreshTableSpec();
  }(&model_, std::move(op), std::move(args));
}
