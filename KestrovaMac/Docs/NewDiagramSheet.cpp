/*
 * Runs the dialog that collects a diagram's kind, name and place and sends them as one add
 * request. It opens on built-in defaults and replaces the places, taken names and defaults once
 * the model answers. Choices and typing change members, after which one update step sets the rows,
 * the button and the size. Places are model ids plus the markers @new and @root, and the parsing,
 * naming, readiness and request rules are static functions free of widget state. A busy flag holds
 * back a second request, and a refused add leaves the sheet open with its entries.
 */
#include "Docs/NewDiagramSheet.h"

#include "Views/Detach.h"
#include "Views/FileList.h"
#include "Views/FormSheet.h"
#include "Window/AppModel.h"

#include "KestrovaServer/Words.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The order here is the order in the kind box. The id goes into the request, while label and base
// are only for display and for proposed names.
const QList<NewDiagramSheet::Kind>& NewDiagramSheet::kinds() {
  // Translated once, on first use.
  static const QList<Kind> table{
      {QStringLiteral("ERDiagram"), L(QStringLiteral("개체 관계 다이어그램 (ERD)")), L(QStringLiteral("새 ERD"))},
      {QStringLiteral("ClassDiagram"), L(QStringLiteral("클래스 다이어그램")), L(QStringLiteral("새 클래스 다이어그램"))},
      {QStringLiteral("InteractionDiagram"), L(QStringLiteral("시퀀스 다이어그램")), L(QStringLiteral("새 시퀀스 다이어그램"))},
      {QStringLiteral("C4modelSystemLandscapeDiagram"), L(QStringLiteral("C4 시스템 전체 다이어그램")),
       L(QStringLiteral("새 C4 시스템 전체 다이어그램"))},
      {QStringLiteral("C4modelSystemContextDiagram"), L(QStringLiteral("C4 시스템 컨텍스트 다이어그램")),
       L(QStringLiteral("새 C4 시스템 컨텍스트 다이어그램"))},
      {QStringLiteral("C4modelContainerDiagram"), L(QStringLiteral("C4 컨테이너 다이어그램")), L(QStringLiteral("새 C4 컨테이너 다이어그램"))},
      {QStringLiteral("C4modelComponentDiagram"), L(QStringLiteral("C4 컴포넌트 다이어그램")), L(QStringLiteral("새 C4 컴포넌트 다이어그램"))},
      {QStringLiteral("C4modelDynamicDiagram"), L(QStringLiteral("C4 다이나믹 다이어그램")), L(QStringLiteral("새 C4 다이나믹 다이어그램"))},
      {QStringLiteral("C4modelDeploymentDiagram"), L(QStringLiteral("C4 배치 다이어그램")), L(QStringLiteral("새 C4 배치 다이어그램"))},
      {QStringLiteral("StateDiagram"), L(QStringLiteral("상태 머신 다이어그램")), L(QStringLiteral("새 상태 머신 다이어그램"))},
  };
  return table;
}

// A kind outside the table keeps the ERD base. The first gap wins: with "X 1" and "X 3" taken the
// result is "X 2". The set is finite, so the loop ends.
QString NewDiagramSheet::free(const QString& kind, const QSet<QString>& names) {
  QString base = L(QStringLiteral("새 ERD"));
  for (const Kind& k : kinds())
    if (k.id == kind) base = k.base;
  for (int n = 1;; ++n) {
    const QString name = base + QLatin1Char(' ') + QString::number(n);
    if (!names.contains(name)) return name;
  }
}

QString NewDiagramSheet::rootLabel(const QString& kind) {
  // The prefix covers all six C4 kinds. They and the sequence diagram get the short label; the
  // others get the one warning that new tables and classes have nowhere to go.
  if (kind == u"InteractionDiagram" || kind.startsWith(QLatin1String("C4model"))) return L(QStringLiteral("최상위 (모델 없이)"));
  return L(QStringLiteral("최상위 (모델 없이 — 새 테이블 · 클래스는 둘 곳이 없음)"));
}

// Tolerates missing or mistyped members: each leaves the default from Info, so an empty object
// gives kind ERDiagram and place @new.
NewDiagramSheet::Info NewDiagramSheet::read(const JSONValue::Object& answer) {
  Info info;
  // A missing or non-string member reads as empty text, so a model without a path is still listed;
  // fillPlaces labels it as unnamed.
  const auto text = [](const JSONValue::Object& o, const char* key) {
    const auto it = o.find(QString::fromLatin1(key));
    return it != o.end() && it->second.string() ? *it->second.string() : QString();
  };
  if (const auto it = answer.find(QStringLiteral("models")); it != answer.end() && it->second.array()) {
    for (const JSONValue& m : *it->second.array()) {
      // One entry that is not an object voids the whole list, and the place then falls to @new.
      // Names are treated more loosely: an item that is not a string is just skipped.
      if (!m.object()) {
        info.models.clear();
        break;
      }
      info.models.append({text(*m.object(), "id"), text(*m.object(), "path")});
    }
  }
  if (const auto it = answer.find(QStringLiteral("names")); it != answer.end() && it->second.array())
    for (const JSONValue& n : *it->second.array())
      if (n.string()) info.names.insert(*n.string());
  if (const auto it = answer.find(QStringLiteral("defaultKind")); it != answer.end() && it->second.string())
    info.kind = *it->second.string();
  const auto dm = answer.find(QStringLiteral("defaultModel"));
  const QString wanted = dm != answer.end() && dm->second.string() ? *dm->second.string() : QString();
  // The first model is the default unless defaultModel names a listed one. With models A and B, a
  // defaultModel of B selects B, an unlisted C leaves A, and an empty list gives @new.
  info.whereTo = info.models.isEmpty() ? QStringLiteral("@new") : info.models.first().id;
  for (const ModelEntry& m : info.models)
    if (dm != answer.end() && dm->second.string() && m.id == wanted) info.whereTo = m.id;
  return info;
}

JSONValue::Object NewDiagramSheet::request(const QString& name, const QString& kind, const QString& whereTo,
                                           const QString& modelName) {
  // The parent carries exactly one member: root, newModel or model. modelName is used for @new
  // alone, so what the hidden field holds does not matter for other places.
  JSONValue::Object parent;
  if (whereTo == u"@root") parent[QStringLiteral("root")] = JSONValue(true);
  else if (whereTo == u"@new") parent[QStringLiteral("newModel")] = JSONValue(modelName);
  else parent[QStringLiteral("model")] = JSONValue(whereTo);
  return {{QStringLiteral("name"), JSONValue(name)},
          {QStringLiteral("kind"), JSONValue(kind)},
          {QStringLiteral("parent"), JSONValue(std::move(parent))}};
}

// The model name counts only for @new; otherwise a blank hidden field would block the button with
// no visible cause.
bool NewDiagramSheet::ready(bool busy, const QString& name, const QString& whereTo, const QString& modelName) {
  return !busy && !FileList::trimmed(name).isEmpty() && (whereTo != u"@new" || !FileList::trimmed(modelName).isEmpty());
}

NewDiagramSheet::NewDiagramSheet(AppModel& model, QWidget* parent) : QDialog(parent), model_(&model) {
  setObjectName(QStringLiteral("newDiagram.sheet"));
  setWindowModality(Qt::WindowModal);
  setWindowTitle(L(QStringLiteral("새 다이어그램")));
  setFixedWidth(500);
  auto* column = FormSheet::column(this, L(QStringLiteral("새 다이어그램")));

  auto* form = new QFormLayout;
  form->setSpacing(10);
  kindBox_ = new QComboBox;
  kindBox_->setObjectName(QStringLiteral("newDiagram.kind"));
  kindBox_->setAccessibleName(L(QStringLiteral("다이어그램 종류")));
  // Filled before its signal is connected, so the first item becoming current is not taken for a
  // choice.
  for (const Kind& k : kinds()) kindBox_->addItem(k.label, k.id);
  name_ = new QLineEdit;
  name_->setObjectName(QStringLiteral("newDiagram.name"));
  name_->setPlaceholderText(L(QStringLiteral("이름")));
  where_ = new QComboBox;
  where_->setObjectName(QStringLiteral("newDiagram.where"));
  modelName_ = new QLineEdit(L(QStringLiteral("새 모델")));
  modelName_->setObjectName(QStringLiteral("newDiagram.modelName"));
  modelName_->setPlaceholderText(L(QStringLiteral("새 모델 이름")));
  form->addRow(L(QStringLiteral("종류")), kindBox_);
  form->addRow(L(QStringLiteral("이름")), name_);
  form->addRow(L(QStringLiteral("넣을 모델")), where_);
  modelLabel_ = new QLabel(L(QStringLiteral("새 모델 이름")));
  form->addRow(modelLabel_, modelName_);
  column->addLayout(form);

  create_ = FormSheet::buttons(this, column, QStringLiteral("newDiagram"), L(QStringLiteral("만들기")), QStringLiteral("create"));

  connect(create_, &QPushButton::clicked, this, &NewDiagramSheet::create);
  connect(name_, &QLineEdit::returnPressed, this, &NewDiagramSheet::create);
  // textEdited fires for typing but not for setText, so a proposed name does not set typed_. Code
  // that calls setText on this field must call update itself.
  connect(name_, &QLineEdit::textEdited, this, [this] {
    typed_ = true;
    update();
  });
  connect(modelName_, &QLineEdit::textChanged, this, &NewDiagramSheet::update);
  connect(kindBox_, &QComboBox::currentIndexChanged, this, [this] {
    if (filling_) return;
    kind_ = kindBox_->currentData().toString();
    kindChanged();
  });
  connect(where_, &QComboBox::currentIndexChanged, this, [this] {
    if (filling_) return;
    whereTo_ = where_->currentData().toString();
    update();
  });
  // Usable at once with the member defaults, offering a new model or the top level, until load
  // brings the real places.
  fillPlaces();
  update();
  load();
}

// Rebuilds the place box from models_, kind_ and whereTo_. Clearing it and adding the first item
// move the current index and emit signals; without filling_ the handler would overwrite whereTo_
// before findData looks it up.
void NewDiagramSheet::fillPlaces() {
  filling_ = true;
  where_->clear();
  for (const ModelEntry& m : models_) where_->addItem(m.path.isEmpty() ? L(QStringLiteral("(이름 없음)")) : m.path, m.id);
  where_->addItem(L(QStringLiteral("새 모델…")), QStringLiteral("@new"));
  where_->addItem(rootLabel(kind_), QStringLiteral("@root"));
  where_->setCurrentIndex(where_->findData(whereTo_));
  const int k = kindBox_->findData(kind_);
  kindBox_->setCurrentIndex(k); // -1 for a kind outside the table: nothing chosen
  filling_ = false;
}

namespace {
// Works on guarded pointers because the sheet can be closed during the wait. With no answer, done
// is not called and the sheet stays on its defaults.
QCoro::Task<void> loading(QPointer<NewDiagramSheet> sheet, QPointer<AppModel> model,
                          std::function<void(const NewDiagramSheet::Info&)> done) {
  if (!model) co_return;
  const auto answer = co_await model->newDiagramInfo();
  if (sheet && answer) done(NewDiagramSheet::read(*answer));
}
} // namespace

void NewDiagramSheet::load() {
  QPointer<NewDiagramSheet> self(this);
  detach(loading(self, model_, [self](const Info& info) {
    if (self) self->loaded(info);
  }));
}

void NewDiagramSheet::loaded(const Info& info) {
  // The members come first: fillPlaces selects by kind_ and whereTo_, and free tests names_.
  models_ = info.models;
  names_ = info.names;
  kind_ = info.kind;
  whereTo_ = info.whereTo;
  fillPlaces();
  name_->setText(free(kind_, names_));
  update();
}

void NewDiagramSheet::kindChanged() {
  // The proposal follows the kind until the person types; from then on the name is left alone.
  if (!typed_) name_->setText(free(kind_, names_));
  // Only this row's text depends on the kind. Relabelling it in place keeps the chosen place, with
  // no refill.
  where_->setItemText(where_->findData(QStringLiteral("@root")), rootLabel(kind_));
  update();
}

// Hides QWidget::update within this class: it brings the form in line with the members and does
// not ask for a repaint. Call it after changing busy_, whereTo_ or a name.
void NewDiagramSheet::update() {
  modelName_->setVisible(whereTo_ == u"@new");
  modelLabel_->setVisible(whereTo_ == u"@new");
  create_->setEnabled(ready(busy_, name_->text(), whereTo_, modelName_->text()));
  // Shown or hidden rows only reach the layout's size hint once it is redone; without this the
  // sheet keeps its old height now and shrinks on the next change, so its rows jump.
  layout()->activate();
  adjustSize();
}

namespace {
// A vanished model counts as not added, so done still runs and the sheet leaves its busy state.
QCoro::Task<void> adding(QPointer<NewDiagramSheet> sheet, QPointer<AppModel> model, JSONValue::Object request,
                         std::function<void(bool)> done) {
  bool added = false;
  if (model) added = co_await model->newDiagram(std::move(request));
  if (sheet) done(added);
}
} // namespace

void NewDiagramSheet::create() {
  // Return in the name field arrives here even while the button is disabled, so the test is
  // repeated.
  if (!ready(busy_, name_->text(), whereTo_, modelName_->text())) return;
  // Set before the request starts, so a second click or Return stops at the test above.
  busy_ = true;
  update();
  QPointer<NewDiagramSheet> self(this);
  detach(adding(self, model_, request(name_->text(), kind_, whereTo_, modelName_->text()), [self](bool added) {
    if (!self) return;
    self->busy_ = false;
    if (added) self->accept();
    else self->update();
  }));
}
