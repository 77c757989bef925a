#include "Forms/RelationshipSheet.h"

#include "Forms/FormChoice.h"
#include "Window/AppModel.h"

#include "KestrovaServer/Words.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

nlohmann::json optional(const std::optional<QString>& v) { return v ? nlohmann::json(v->toStdString()) : nlohmann::json(); }

std::optional<QString> fromOptional(const nlohmann::json& v) {
  return v.is_string() ? std::optional<QString>(QString::fromStdString(v.get<std::string>())) : std::nullopt;
}

} // namespace

RelationshipSheet::RelationshipSheet(AppModel& model, CoreEngine::FkSpec spec, QWidget* parent)
    : QDialog(parent), model_(model), spec_(std::move(spec)), fields_(spec_.fields) {
  setObjectName(QStringLiteral("relationshipSheet"));
  setWindowModality(Qt::WindowModal);
  setWindowTitle(L(QStringLiteral("관계 명세")));
  auto* layout = new QVBoxLayout(this);
  auto* tabs = new QTabWidget(this);
  layout->addWidget(tabs);

  auto* general = new QWidget(tabs);
  auto* form = new QFormLayout(general);
  const auto line = [&](const QString& label, const char* name, QString& field) {
    auto* edit = new QLineEdit(field, general);
    edit->setObjectName(QString::fromLatin1(name));
    connect(edit, &QLineEdit::textChanged, this, [&field](const QString& t) { field = t; });
    form->addRow(label, edit);
  };
  line(L(QStringLiteral("이름")), "name", fields_.name);
  line(L(QStringLiteral("부모 쪽 문구")), "fromPhrase", fields_.fromPhrase);
  line(L(QStringLiteral("자식 쪽 문구")), "toPhrase", fields_.toPhrase);
  QList<FormChoice::Option> cardinalities;
  for (const auto& c : spec_.cardinalities) cardinalities.append({c.label, c.value.toStdString()});
  const auto choice = [&](const QString& label, const char* name, QList<FormChoice::Option> options, const nlohmann::json& now,
                          std::function<void(const nlohmann::json&)> set) {
    auto* box = new FormChoice(options, now, general);
    box->setObjectName(QString::fromLatin1(name));
    box->chosen = std::move(set);
    form->addRow(label, box);
  };
  choice(L(QStringLiteral("부모 쪽 다중성")), "fromMultiplicity", cardinalities, fields_.fromMultiplicity.toStdString(),
         [this](const nlohmann::json& v) { fields_.fromMultiplicity = QString::fromStdString(v.get<std::string>()); });
  choice(L(QStringLiteral("자식 쪽 다중성")), "toMultiplicity", cardinalities, fields_.toMultiplicity.toStdString(),
         [this](const nlohmann::json& v) { fields_.toMultiplicity = QString::fromStdString(v.get<std::string>()); });
  auto* identifying = new QCheckBox(L(QStringLiteral("식별 관계")), general);
  identifying->setObjectName(QStringLiteral("identifying"));
  identifying->setChecked(fields_.identifying);
  connect(identifying, &QCheckBox::toggled, this, [this](bool on) { fields_.identifying = on; });
  form->addRow(QString(), identifying);
  auto* subtype = new QCheckBox(L(QStringLiteral("하위 유형")), general);
  subtype->setObjectName(QStringLiteral("subtype"));
  subtype->setChecked(fields_.subtype);
  connect(subtype, &QCheckBox::toggled, this, [this](bool on) { fields_.subtype = on; });
  form->addRow(QString(), subtype);
  // The actions carry the core's own words ("CASCADE", "SET NULL", ...) whatever the labels say.
  QList<FormChoice::Option> actions{{L(QStringLiteral("지정 안 함")), nullptr}};
  for (const auto& a : spec_.actions) actions.append({a, a.toStdString()});
  choice(QStringLiteral("ON UPDATE"), "onUpdate", actions, optional(fields_.onUpdate),
         [this](const nlohmann::json& v) { fields_.onUpdate = fromOptional(v); });
  choice(QStringLiteral("ON DELETE"), "onDelete", actions, optional(fields_.onDelete),
         [this](const nlohmann::json& v) { fields_.onDelete = fromOptional(v); });
  auto* doc = new QPlainTextEdit(fields_.documentation, general);
  doc->setObjectName(QStringLiteral("documentation"));
  doc->setMaximumHeight(80);
  connect(doc, &QPlainTextEdit::textChanged, this, [this, doc] { fields_.documentation = doc->toPlainText(); });
  form->addRow(L(QStringLiteral("설명")), doc);
  tabs->addTab(general, L(QStringLiteral("일반")));

  // Each referenced column of the parent beside the child column that holds it.
  auto* columns = new QWidget(tabs);
  auto* pairs = new QFormLayout(columns);
  QList<FormChoice::Option> childColumns;
  for (const auto& c : spec_.child.columns) childColumns.append({c.name + QStringLiteral(" : ") + c.type, c.id.toStdString()});
  for (int i = 0; i < fields_.mapping.size(); ++i) {
    QString parentName = fields_.mapping[i].parentColumn;
    for (const auto& c : spec_.parent.columns)
      if (c.id == parentName) parentName = c.name;
    auto* box = new FormChoice(childColumns, fields_.mapping[i].childColumn.toStdString(), columns);
    box->setObjectName(QStringLiteral("mapping.%1").arg(i));
    box->chosen = [this, i](const nlohmann::json& v) { fields_.mapping[i].childColumn = QString::fromStdString(v.get<std::string>()); };
    pairs->addRow(spec_.parent.name + QLatin1Char('.') + parentName + QStringLiteral(" →"), box);
  }
  tabs->addTab(columns, L(QStringLiteral("컬럼 짝")));

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Apply | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Apply)->setObjectName(QStringLiteral("apply"));
  buttons->button(QDialogButtonBox::Apply)->setText(L(QStringLiteral("적용")));
  buttons->button(QDialogButtonBox::Cancel)->setText(L(QStringLiteral("취소")));
  connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this, [this] { apply(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(460, 420);
}

void RelationshipSheet::apply() {
  QPointer<RelationshipSheet> self(this);
  [](QPointer<RelationshipSheet> self, QPointer<AppModel> model, QString fk, nlohmann::json fields) -> QCoro::Task<void> {
    if (!model) co_return;
    CoreEngine::EditArgs args{fk.toStdString(), std::move(fields)};
    const auto applied = co_await model->runForDialog(QStringLiteral("updateForeignKey"), std::move(args));
    if (!self || !model || !applied) co_return;
    model->setFkSpec(std::nullopt);
    self->accept();
  }(self, &model_, spec_.fkId, fields_.json());
}
