/*
 * Shows a window-modal form for a project's name, database, model name and first diagram name,
 * then asks the window's model to make the project. The constructor builds the fields, and
 * update() keeps the Create button and the diagram's placeholder in step with the name as it is
 * typed. create() gathers the values, closes the sheet and starts one of two tasks:
 * makeForNewWindow when the model has a project open and a window opener was given, otherwise the
 * model's newProject. The sheet has finished before that work starts, so it shows neither progress
 * nor failure.
 */
#include "Main/NewProjectSheet.h"

#include "Views/AppIcons.h"
#include "Main/MainHooks.h"

#include "Views/BandTone.h"
#include "Views/FileList.h"
#include "Views/Look.h"
#include "Views/SegStrip.h"
#include "Views/SheetBand.h"
#include "Views/SheetFoot.h"
#include "Views/TintBox.h"
#include "Window/AppModel.h"

#include "KestrovaServer/Words.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Made without a parent: the grid it is added to gives it the box as its parent, which then owns
// it.
QLabel* rowLabel(const QString& text) {
  auto* label = new QLabel(text);
  label->setForegroundRole(QPalette::PlaceholderText);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return label;
}

} // namespace

// The flag is the value that database_ holds and create() passes on; choosing Oracle sends 16. The
// list is built once, so the reference stays valid.
const QList<NewProjectSheet::Database>& NewProjectSheet::databases() {
  static const QList<Database> list{{256, "PostgreSQL", "postgresql"}, {16, "Oracle", "oracle"}, {2, "MySQL", "mysql"}};
  return list;
}

// The one rule for what counts as blank: the Create button, create() and erd() share it, so they
// cannot disagree.
QString NewProjectSheet::trimmed(const QString& text) { return FileList::trimmed(text); }

// A typed diagram name wins, trimmed; otherwise the name comes from the project. Before
// translation, " Shop " with a blank diagram gives "Shop ERD".
QString NewProjectSheet::erd(const QString& name, const QString& diagram) {
  const QString typed = trimmed(diagram);
  if (!typed.isEmpty()) return typed;
  const QString project = trimmed(name);
  return L(QStringLiteral("{0} ERD"), project.isEmpty() ? L(QStringLiteral("새 프로젝트")) : project);
}

namespace {

// Made on the server from this window, opened in a window of its own.
QCoro::Task<void> makeForNewWindow(QPointer<AppModel> model, std::function<void(const WindowTarget&)> openWindow,
                                   QString name, int database, QString modelName, QString diagram) {
  // The arguments are taken by value, so they live in the coroutine's frame and outlast the sheet.
  // The caller has checked that openWindow is set, since calling an empty std::function throws.
  if (!model) co_return;
  const auto made = co_await model->makeProject(name, database, modelName, diagram);
  // Without a result there is nothing to open, and the current window stays as it is.
  if (!made) co_return;
  WindowTarget target;
  target.project = made->id;
  target.name = made->name;
  target.editing = true; // as a project made in its own window is
  openWindow(target);
}

} // namespace

NewProjectSheet::NewProjectSheet(AppModel& model, std::function<void(const WindowTarget&)> openWindow, QWidget* parent)
    : QDialog(parent), model_(&model), openWindow_(std::move(openWindow)) {
  setObjectName(QStringLiteral("newProject.sheet"));
  setWindowModality(Qt::WindowModal);
  setWindowTitle(L(QStringLiteral("새 프로젝트")));
  setFixedWidth(540);

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  root->addWidget(new SheetBand(AppIcons::icon(QStringLiteral("doc.badge.plus"), Qt::white), BandTone::indigo(),
                                L(QStringLiteral("새 프로젝트")),
                                L(QStringLiteral("서버에서 만들고 엽니다 — 「사본 저장」으로 .kest 나 프로젝트 파일로 받을 수 있습니다."))));
  root->addWidget(Look::divider());

  auto* box = new TintBox(10, 0.045, 0.09);
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(14, 14, 14, 14);
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(12);
  name_ = new QLineEdit(L(QStringLiteral("새 프로젝트")));
  name_->setObjectName(QStringLiteral("newProject.name"));
  name_->setPlaceholderText(L(QStringLiteral("프로젝트 이름")));
  QList<SegStrip::Item> items;
  for (const Database& db : databases())
    items.append({db.flag, QString::fromLatin1(db.label), QString::fromLatin1(db.mark)});
  // Each choice is found by the flag it sends: "newProject.db.16".
  databaseBar_ = new SegStrip(items, database_, QStringLiteral("newProject.db"));
  modelName_ = new QLineEdit(QStringLiteral("Data Model"));
  modelName_->setObjectName(QStringLiteral("newProject.model"));
  modelName_->setPlaceholderText(L(QStringLiteral("모델 이름")));
  // Left empty, unlike the name and model fields, whose starting texts are real values that are
  // sent as they stand.
  diagram_ = new QLineEdit;
  diagram_->setObjectName(QStringLiteral("newProject.diagram"));
  auto* note = new QLabel(
      L(QStringLiteral("타입 · DDL 은 고른 데이터베이스를 따릅니다. 나중에 「도구 ▸ 데이터베이스 설정」에서 바꿀 수 있습니다.")));
  note->setWordWrap(true);
  note->setFont(Look::font(Look::Text::caption));
  note->setForegroundRole(QPalette::PlaceholderText);
  grid->addWidget(rowLabel(L(QStringLiteral("프로젝트 이름"))), 0, 0);
  grid->addWidget(name_, 0, 1);
  grid->addWidget(rowLabel(L(QStringLiteral("데이터베이스"))), 1, 0);
  grid->addWidget(databaseBar_, 1, 1, Qt::AlignLeft);
  grid->addWidget(rowLabel(L(QStringLiteral("모델 이름"))), 2, 0);
  grid->addWidget(modelName_, 2, 1);
  grid->addWidget(rowLabel(L(QStringLiteral("첫 ERD 이름"))), 3, 0);
  grid->addWidget(diagram_, 3, 1);
  grid->addWidget(note, 4, 1);
  grid->setColumnStretch(1, 1);
  auto* boxMargin = new QVBoxLayout;
  boxMargin->setContentsMargins(20, 20, 20, 20);
  boxMargin->addWidget(box);
  root->addLayout(boxMargin);
  root->addWidget(Look::divider());

  auto* buttons = new QWidget;
  auto* row = new QHBoxLayout(buttons);
  row->setContentsMargins(0, 0, 0, 0);
  auto* cancel = new QPushButton(L(QStringLiteral("취소")));
  cancel->setObjectName(QStringLiteral("newProject.cancel"));
  // Return belongs to Create alone, even while it is off: Cancel never becomes the default.
  cancel->setAutoDefault(false);
  create_ = new QPushButton(L(QStringLiteral("만들기")));
  create_->setObjectName(QStringLiteral("newProject.create"));
  create_->setDefault(true);
  row->addWidget(cancel);
  row->addWidget(create_);
  root->addWidget(new SheetFoot(std::nullopt, buttons));

  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(create_, &QPushButton::clicked, this, &NewProjectSheet::create);
  connect(name_, &QLineEdit::returnPressed, this, &NewProjectSheet::create);
  connect(name_, &QLineEdit::textChanged, this, &NewProjectSheet::update);
  connect(databaseBar_, &SegStrip::selectionChanged, this, [this](const QVariant& id) {
    database_ = id.toInt();
  });
  // The name was filled in before textChanged was connected, so the first state has to be set
  // here, once create_ and diagram_ exist.
  update();
}

// Hides QWidget::update() within this class: a plain update() here runs this and does not ask for
// a repaint.
void NewProjectSheet::update() {
  create_->setEnabled(!trimmed(name_->text()).isEmpty());
  // Passing an empty diagram shows the very name that create() will send if the field stays blank.
  diagram_->setPlaceholderText(erd(name_->text(), QString()));
}

void NewProjectSheet::create() {
  // Return in the name field calls this directly, even while the Create button is off.
  if (trimmed(name_->text()).isEmpty()) return;
  // The names go as typed; only the diagram's is trimmed.
  const QString name = name_->text();
  const QString modelName = modelName_->text();
  const QString diagram = erd(name, diagram_->text());
  const int database = database_;
  // Copied before accept(), whose finished signal lets presentSheet clear the model's dialog and
  // which also sets off the sheet's deletion.
  const QPointer<AppModel> model = model_;
  accept();
  if (!model) return;
  // A new project never takes the place of the one the window shows.
  if (model->opened() && openWindow_) start(makeForNewWindow(model, openWindow_, name, database, modelName, diagram));
  else start(model->newProject(name, database, modelName, diagram));
}
