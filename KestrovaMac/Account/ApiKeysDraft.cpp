/*
 * Runs the form for a new API key: its widgets write the choices into the sheet's members, and
 * those choices are then sent to make the key. draftForm() builds and wires the widgets,
 * startDraft() puts members and widgets back to the same defaults and then loads the projects to
 * choose from, and updateDraft() works out from the members what is shown and whether the key can
 * be made. make() sends the choices, keeps the result in made_, closes the form and reloads the
 * list. The sheet may be gone when a wait ends, so both coroutines check a QPointer to it before
 * they touch a member again.
 */
#include "Account/ApiKeysSheet.h"

#include "Views/SheetParts.h"

#include "Views/Card.h"
#include "Views/Detach.h"
#include "Views/Look.h"
#include "Views/SegStrip.h"
#include "Window/AppModel.h"

#include "KestrovaServer/Words.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The name as it is sent: space separators and tabs trimmed at both ends, line breaks kept.
QString trimmed(QString name) {
  // The space category takes in the no-break and the ideographic space but not the tab, which is a
  // control character and so is named here. A line break stops the trimming: " a \n" becomes "a
  // \n".
  auto blank = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
  while (!name.isEmpty() && blank(name.front())) name.remove(0, 1);
  while (!name.isEmpty() && blank(name.back())) name.chop(1);
  return name;
}

// The project list's rounded text-background box.
class ListBox : public QScrollArea {
public:
  using QScrollArea::QScrollArea;

protected:
  void paintEvent(QPaintEvent* event) override {
    // The painter must end before the base handler runs, as a widget takes only one active painter
    // at a time.
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    Look::roundBox(p, QRectF(viewport()->rect()), 6, palette().color(QPalette::Base));
    p.end();
    QScrollArea::paintEvent(event);
  }
};

QLabel* rowLabel(const QString& text) {
  auto* label = new QLabel(text);
  label->setForegroundRole(QPalette::PlaceholderText);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return label;
}

} // namespace

QWidget* ApiKeysSheet::draftForm() {
  auto* form = new QWidget;
  auto* column = new QVBoxLayout(form);
  column->setContentsMargins(14, 14, 14, 14);
  column->setSpacing(12);
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(10);

  name_ = new QLineEdit;
  name_->setObjectName(QStringLiteral("apikeys.name"));
  name_->setPlaceholderText(L(QStringLiteral("예: 내 노트북 CLI · Claude MCP")));
  connect(name_, &QLineEdit::textChanged, this, [this] { updateDraft(); });
  grid->addWidget(rowLabel(L(QStringLiteral("이름"))), 0, 0);
  grid->addWidget(name_, 0, 1);

  // The strip only reports a change; make() reads readOnly_, so whoever sets the selection in code
  // must set the member too, as startDraft() does.
  scope_ = new SegStrip({{QStringLiteral("EDIT"), L(QStringLiteral("읽기 + 편집")), std::nullopt},
                         {QStringLiteral("READ"), L(QStringLiteral("읽기 전용")), std::nullopt}},
                        QStringLiteral("EDIT"), QStringLiteral("apikeys.scope"),
                        [this](const QVariant& id) { readOnly_ = id.toString() == u"READ"; });
  grid->addWidget(rowLabel(L(QStringLiteral("할 수 있는 것"))), 1, 0);
  grid->addWidget(scope_, 1, 1, Qt::AlignLeft);

  reach_ = new SegStrip({{QStringLiteral("all"), L(QStringLiteral("모든 프로젝트")), std::nullopt},
                         {QStringLiteral("chosen"), L(QStringLiteral("고른 프로젝트만")), std::nullopt}},
                        QStringLiteral("all"), QStringLiteral("apikeys.projects"), [this](const QVariant& id) {
                          allProjects_ = id.toString() == u"all";
                          // Switching to chosen projects shows the list and, until one is ticked,
                          // disables the create button.
                          updateDraft();
                        });
  grid->addWidget(rowLabel(L(QStringLiteral("프로젝트"))), 2, 0);
  grid->addWidget(reach_, 2, 1, Qt::AlignLeft);

  auto* box = new ListBox;
  box->setFrameShape(QFrame::NoFrame);
  box->setWidgetResizable(true);
  box->setMaximumHeight(140);
  box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto* inside = new QWidget;
  inside->setAutoFillBackground(false);
  projectList_ = new QVBoxLayout(inside);
  projectList_->setContentsMargins(8, 8, 8, 8);
  projectList_->setSpacing(4);
  box->setWidget(inside);
  box->viewport()->setAutoFillBackground(false);
  projectBox_ = box;
  grid->addWidget(projectBox_, 3, 1);

  // Each item carries its number of days, and the last one an invalid QVariant for no expiry.
  // startDraft() picks the 90-day default by its index, 1, so a changed order here must be
  // followed there.
  expiry_ = new QComboBox;
  expiry_->setObjectName(QStringLiteral("apikeys.expiry"));
  expiry_->addItem(L(QStringLiteral("30일")), 30);
  expiry_->addItem(L(QStringLiteral("90일")), 90);
  expiry_->addItem(L(QStringLiteral("1년")), 365);
  expiry_->addItem(L(QStringLiteral("만료 없음")), QVariant());
  expiry_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  // activated comes only from the user's choice, so setCurrentIndex() in startDraft() does not
  // reach this and days_ has to be set beside it. The one-year item gives 365, the last one no
  // value.
  connect(expiry_, &QComboBox::activated, this, [this](int index) {
    const QVariant v = expiry_->itemData(index);
    days_ = v.isValid() ? std::optional<int>(v.toInt()) : std::nullopt;
  });
  grid->addWidget(rowLabel(L(QStringLiteral("만료"))), 4, 0);
  grid->addWidget(expiry_, 4, 1, Qt::AlignLeft);
  // The grid's widgets get the form as their parent only here; build() counts on it when it asks
  // name_ for its parent.
  column->addLayout(grid);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* cancel = new QPushButton(L(QStringLiteral("취소")));
  cancel->setObjectName(QStringLiteral("apikeys.cancel"));
  cancel->setAutoDefault(false);
  connect(cancel, &QPushButton::clicked, this, [this] { setDrafting(false); });
  create_ = new QPushButton(L(QStringLiteral("키 만들기")));
  create_->setObjectName(QStringLiteral("apikeys.create"));
  connect(create_, &QPushButton::clicked, this, [this] { detach(make()); });
  buttons->addWidget(cancel);
  buttons->addWidget(create_);
  column->addLayout(buttons);
  updateProjects();
  return form;
}

// Shows the form at once and fills in the projects later. A request that fails leaves its own list
// empty without an error, and the other list is still shown. Until both have ended, the projects
// of an earlier draft stay in view.
QCoro::Task<void> ApiKeysSheet::startDraft() {
  QPointer<ApiKeysSheet> self(this);
  // The one-time box of the key made before goes as soon as a new draft starts.
  made_.reset();
  updateMade();
  name_->clear();
  readOnly_ = false;
  scope_->setSelection(QStringLiteral("EDIT"));
  allProjects_ = true;
  reach_->setSelection(QStringLiteral("all"));
  chosen_.clear();
  days_ = 90;
  expiry_->setCurrentIndex(1);
  // Comes after the resets, because updateDraft(), called from there, reads allProjects_ and
  // chosen_.
  setDrafting(true);
  name_->setFocus();

  // Newest wins: a draft started again while the lists load keeps only the later lists.
  const int ticket = ++draftTicket_;
  // Both lists are gathered in locals, so a draft that is overtaken or closed leaves projects_ as
  // it was.
  std::vector<ProjectItem> own;
  std::vector<SharedItem> shared;
  if (auto client = model_ ? model_->account().client() : nullptr) {
    try {
      own = co_await client->projects();
    } catch (...) {
    }
  }
  // model_ is a member, so the sheet must be known to live before the next line reads it.
  if (!self) co_return;
  if (auto client = model_ ? model_->account().client() : nullptr) {
    try {
      shared = co_await client->shared();
    } catch (...) {
    }
  }
  // If a draft with ticket 1 is still loading when another takes ticket 2, the first finds 1 != 2
  // here and drops its lists.
  if (!self || ticket != draftTicket_) co_return;
  projects_.clear();
  for (const auto& p : own) projects_.append({p.projectId, p.name});
  for (const auto& s : shared) projects_.append({s.projectId, L(QStringLiteral("{0} · 공유받음"), s.name)});
  updateProjects();
}

// Opens or closes the form without touching what was entered; startDraft() does the resetting. The
// create button answers Return only while the form is open, and the list is updated because its
// add button hides meanwhile.
void ApiKeysSheet::setDrafting(bool on) {
  drafting_ = on;
  draftCard_->setVisible(on);
  create_->setDefault(on);
  updateDraft();
  updateList();
}

void ApiKeysSheet::updateDraft() {
  // Widgets wired to this method are made before create_ in draftForm().
  if (!create_) return;
  projectBox_->setVisible(!allProjects_);
  create_->setText(busy() ? L(QStringLiteral("만드는 중…")) : L(QStringLiteral("키 만들기")));
  // A name of blanks alone trims to nothing and keeps the button off, as does the choice of single
  // projects with none ticked. busy() also covers a rename or revocation under way.
  create_->setEnabled(!busy() && !trimmed(name_->text()).isEmpty() && (allProjects_ || !chosen_.isEmpty()));
}

// Rebuilds the check boxes from projects_. The ticks live in chosen_, not in the boxes, so they
// survive the rebuild.
void ApiKeysSheet::updateProjects() {
  SheetParts::clear(projectList_);
  if (projects_.isEmpty()) {
    auto* none = new QLabel(L(QStringLiteral("서버에 프로젝트가 없습니다.")));
    none->setForegroundRole(QPalette::PlaceholderText);
    projectList_->addWidget(none);
  }
  for (const auto& [id, name] : projects_) {
    auto* check = new QCheckBox(name);
    check->setObjectName(QStringLiteral("apikeys.project.") + id);
    check->setChecked(chosen_.contains(id));
    // Connected after setChecked(), so that restoring a tick does not run the handler. The id is
    // copied into the lambda, since the loop's reference would not outlast projects_ being
    // refilled.
    connect(check, &QCheckBox::toggled, this, [this, id = id](bool on) {
      if (on) chosen_.insert(id);
      else chosen_.remove(id);
      updateDraft();
    });
    projectList_->addWidget(check);
  }
  projectList_->addStretch(1);
}

// Makes the key from the form. On failure the form stays open with its entries, so the user can
// try again.
QCoro::Task<void> ApiKeysSheet::make() {
  QPointer<ApiKeysSheet> self(this);
  setError(std::nullopt);
  // Matched by the setBusy(false) at the end, which success and failure both reach while the sheet
  // lives.
  setBusy(true);
  // Copied before the wait, as the field can still be edited during it. It also serves as the name
  // shown when the reply has no text for one.
  const QString typed = name_->text();
  std::optional<QStringList> projects;
  // No value means all projects; a list limits the key to those ids.
  if (!allProjects_) projects = QStringList(chosen_.begin(), chosen_.end());
  try {
    if (!model_) throw std::runtime_error("no window");
    // Named outside the co_await: g++ 12 destroys a conditional's temporary in one twice.
    const QString right = readOnly_ ? QStringLiteral("READ") : QStringLiteral("EDIT");
    AppModel::MadeKey made = co_await model_->makeApiKey(trimmed(typed), right, projects, days_);
    if (!self) co_return;
    const auto name = made.key.find("name");
    made_ = Made{name != made.key.end() && name->is_string() ? QString::fromStdString(name->get<std::string>()) : typed,
                 made.secret, QString::fromStdString(made.key["keyId"].get<std::string>())};
    setDrafting(false);
    updateMade();
    // load() reports its own failure, so a list that cannot be read does not take away the box
    // with the new secret.
    co_await load();
  } catch (...) {
    if (self) setError(AppModel::words(std::current_exception()));
  }
  if (self) setBusy(false);
}
