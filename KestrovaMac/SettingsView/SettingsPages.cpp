/*
 * Builds four settings pages whose controls mirror state kept elsewhere. The diagram controls
 * write to the WindowAccount and are set again from its change signals. The trash and mail
 * controls read the member settings of the ServerAccount, save through MemberSettingsCalls, and
 * are brought into line by follow() after a change. The account page is instead emptied and built
 * again when the client changes. The last three pages hold the model in a QPointer, which turns
 * null when the model is destroyed.
 */
#include "SettingsView/SettingsPages.h"

#include "SettingsView/MemberSettingsCalls.h"
#include "SettingsView/SettingLabel.h"
#include "SettingsView/SettingsRules.h"
#include "Views/Look.h"
#include "Views/SegStrip.h"
#include "Window/AppModel.h"
#include "Window/ServerAccount.h"

#include "KestrovaServer/KestrovaClient.h"
#include "KestrovaServer/Words.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The new layout installs itself on the box, so its pointer can be dropped here; rowsOf() finds it
// again through box->layout().
QGroupBox* section(QVBoxLayout* page) {
  auto* box = new QGroupBox;
  new QVBoxLayout(box);
  page->addWidget(box);
  return box;
}

// Only for boxes made by section(): the static_cast relies on their layout being a QVBoxLayout.
QVBoxLayout* rowsOf(QGroupBox* box) { return static_cast<QVBoxLayout*>(box->layout()); }

QCheckBox* toggle(const char* name) {
  auto* box = new QCheckBox;
  box->setObjectName(QLatin1String(name));
  return box;
}

} // namespace

// ---- Diagram ----

DiagramSettings::DiagramSettings(AppModel& model, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("settings.page.diagram"));
  auto* page = new QVBoxLayout(this);
  // The lambdas below capture this plain pointer, so the account has to outlive the page's
  // controls.
  WindowAccount* account = &model.account();
  const SegStrip::Item adapt{QStringLiteral("adapt"), L(QStringLiteral("테마에 맞춤")), std::nullopt};
  const SegStrip::Item original{QStringLiteral("original"), L(QStringLiteral("원본 색")), std::nullopt};
  const SegStrip::Item hidden{QStringLiteral("hidden"), L(QStringLiteral("숨김")), std::nullopt};
  struct Row {
    const char* name;
    const char* hint;
    const char* prefix;
    // A pointer to member lets one loop read and write a different colour field for each row.
    QString DiagramColors::*field;
    QList<SegStrip::Item> items;
  };
  const QList<Row> table = {
      {"영역", "묶음 상자 — 숨김은 라이트에서도 적용", "settings.areas", &DiagramColors::areas, {adapt, original, hidden}},
      {"테이블", "테이블 · 뷰 · 클래스", "settings.tables", &DiagramColors::tables, {adapt, original}},
      {"그 밖의 도형", "메모 · 풀 · 레인 · BPMN 등", "settings.others", &DiagramColors::others, {adapt, original}},
  };
  QGroupBox* colours = section(page);
  for (const Row& row : table) {
    // Copied out of the row because the lambdas outlive the table, which is local to this
    // constructor.
    const auto field = row.field;
    auto* strip = new SegStrip(row.items, account->colors().*field, QLatin1String(row.prefix));
    connect(strip, &SegStrip::selectionChanged, this, [account, field](const QVariant& id) {
      // Starts from the current colours, not from those at construction, so that replacing this
      // row's field keeps what the other rows have set since.
      DiagramColors colors = account->colors();
      colors.*field = id.toString();
      account->setColors(colors);
    });
    // One value everywhere: the toolbar's menu and the menu bar change the same colours.
    connect(account, &WindowAccount::colorsChanged, strip, [account, field, strip] { strip->setSelection(account->colors().*field); });
    rowsOf(colours)->addWidget(SettingLabel::row(L(QString::fromUtf8(row.name)), L(QString::fromUtf8(row.hint)), strip));
  }
  page->addWidget(SettingLabel::caption(
      L(QStringLiteral("「테마에 맞춤」은 다크 테마에서만 색을 낮춥니다. 도구 막대의 「다이어그램 색」과 같은 설정입니다."))));

  QGroupBox* labels = section(page);
  QCheckBox* comments = toggle("settings.comments");
  comments->setChecked(account->comments());
  connect(comments, &QCheckBox::toggled, this, [account](bool on) { account->setComments(on); });
  // setChecked() emits toggled only when the state really changes. After a click the box already
  // has the new value, so the echo from the account ends here instead of calling setComments()
  // again.
  connect(account, &WindowAccount::commentsChanged, comments, [account, comments] { comments->setChecked(account->comments()); });
  rowsOf(labels)->addWidget(SettingLabel::row(
      L(QStringLiteral("ERD 주석 보기")),
      L(QStringLiteral("테이블 · 컬럼 이름 대신 주석의 앞부분을 보입니다(그림 줄 「주석」 · 3D 와 같은 설정).")), comments));
  page->addStretch(1);
}

// ---- Files ----

FileSettings::FileSettings(AppModel& model, QWidget* parent) : QWidget(parent), model_(&model) {
  setObjectName(QStringLiteral("settings.page.files"));
  auto* page = new QVBoxLayout(this);
  QGroupBox* box = section(page);
  // The field, its unit and the button share this one parent so that follow() can enable or
  // disable them together.
  control_ = new QWidget;
  auto* line = new QHBoxLayout(control_);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(6);
  days_ = new QLineEdit;
  days_->setObjectName(QStringLiteral("settings.trashDays"));
  days_->setFixedWidth(56);
  days_->setAlignment(Qt::AlignRight);
  saveButton_ = new QPushButton(L(QStringLiteral("저장")));
  saveButton_->setObjectName(QStringLiteral("settings.trashDays.save"));
  line->addWidget(days_);
  line->addWidget(new QLabel(L(QStringLiteral("일"))));
  line->addWidget(saveButton_);
  rowsOf(box)->addWidget(SettingLabel::row(
      L(QStringLiteral("휴지통 보관 기간")),
      L(QStringLiteral("「휴지통으로 이동」한 파일을 이만큼 지난 뒤 저절로 지웁니다(1–365일). 바꾸면 휴지통에 이미 있는 파일에도 적용됩니다.")),
      control_));
  saved_ = SettingLabel::caption(QString());
  saved_->setObjectName(QStringLiteral("settings.saved"));
  // An explicit hide survives being added to a layout and shown with the page, so the line stays
  // out of sight until save() succeeds and shows it.
  saved_->hide();
  invalid_ = SettingLabel::caption(L(QStringLiteral("1–365 사이의 날 수를 넣어 주세요.")), QColor(0xd7, 0x26, 0x1e));
  invalid_->setObjectName(QStringLiteral("settings.trashDays.invalid"));
  rowsOf(box)->addWidget(saved_);
  rowsOf(box)->addWidget(invalid_);
  page->addWidget(SettingLabel::caption(L(QStringLiteral(
      "휴지통을 거치지 않고 바로 지우려면 「서버에서 열기」의 ⋯ ▸ 「즉시 삭제…」, 휴지통 탭의 「휴지통 비우기」를 쓰세요."))));
  page->addStretch(1);

  connect(days_, &QLineEdit::textChanged, this, &FileSettings::follow);
  connect(days_, &QLineEdit::returnPressed, this, &FileSettings::save);
  connect(saveButton_, &QPushButton::clicked, this, &FileSettings::save);
  ServerAccount& account = ServerAccount::of(model);
  // A load or a save that brings a value puts it in the field; losing the settings keeps the text.
  connect(&account, &ServerAccount::memberSettingsChanged, this, [this] {
    if (model_ && ServerAccount::of(*model_).memberSettings()) fill();
    // fill() may put in the same text or none at all, and then textChanged is not emitted; the
    // button and the error line still depend on the loaded value, so they are updated here
    // directly.
    follow();
  });
  fill();
  follow();
}

// Each show puts the loaded number back and so drops an edit that was not saved. With no settings
// loaded the typed text stays.
void FileSettings::showEvent(QShowEvent* event) {
  fill();
  QWidget::showEvent(event);
}

void FileSettings::fill() {
  if (!model_) return;
  if (const auto& loaded = ServerAccount::of(*model_).memberSettings()) days_->setText(QString::number(loaded->trashDays));
}

// Derives the state of the controls from the typed text and the loaded value. With 30 loaded, "30"
// disables the button because nothing would change, "45" enables it, and "400" disables it and
// shows the error line. An empty field disables the button without an error.
void FileSettings::follow() {
  if (!model_) return;
  const auto& loaded = ServerAccount::of(*model_).memberSettings();
  const std::optional<qint64> n = SettingsRules::trashDays(days_->text());
  control_->setEnabled(loaded.has_value());
  // With no settings loaded a valid number passes this test, but the button stays disabled through
  // its parent control_.
  saveButton_->setEnabled(n && !(loaded && loaded->trashDays == *n));
  invalid_->setVisible(!days_->text().isEmpty() && !n);
}

// Return in the field arrives here even while the button is disabled, so the conditions of
// follow() are tested again before anything is sent.
void FileSettings::save() {
  const std::optional<qint64> n = SettingsRules::trashDays(days_->text());
  if (!n || !model_) return;
  const auto& loaded = ServerAccount::of(*model_).memberSettings();
  if (loaded && loaded->trashDays == *n) return;
  QPointer<FileSettings> self(this);
  // The values are passed as parameters rather than captured: parameters are copied into the
  // coroutine frame, while captures live in the temporary lambda object, which is gone after this
  // statement although the coroutine may still be waiting.
  [](QPointer<FileSettings> page, QPointer<AppModel> model, qint64 days) -> QCoro::Task<void> {
    auto saving = MemberSettingsCalls::save(model, days, std::nullopt);
    const bool ok = co_await saving;
    // The page can be destroyed during the wait, so its QPointer is tested before a label is
    // touched. After a failed save this coroutine changes nothing, and the typed number stays in
    // the field.
    if (!ok || !page) co_return;
    page->saved_->setText(L(QStringLiteral("휴지통 보관 기간을 {0}일로 바꿨습니다."), days));
    page->saved_->show();
  }(self, model_, *n);
}

// ---- Notices ----

NoticeSettings::NoticeSettings(AppModel& model, QWidget* parent) : QWidget(parent), model_(&model) {
  setObjectName(QStringLiteral("settings.page.notices"));
  auto* page = new QVBoxLayout(this);
  QGroupBox* box = section(page);
  mail_ = toggle("settings.notifyMail");
  rowsOf(box)->addWidget(SettingLabel::row(
      L(QStringLiteral("공유 알림 메일")),
      L(QStringLiteral("누군가 내게 파일을 공유하거나 권한을 바꾸면 전자우편으로도 알립니다(🔔 에는 늘 옵니다).")), mail_));
  // The desktop's notification settings have no address an application can open on every
  // desktop, so this row explains where they are instead of offering a button.
  rowsOf(box)->addWidget(SettingLabel::row(
      L(QStringLiteral("데스크톱 알림")),
      L(QStringLiteral("앱이 뒤에 있으면 데스크톱 알림으로 알립니다 — 켜고 끄기는 데스크톱의 알림 설정에서 합니다.")), new QWidget));
  page->addStretch(1);
  // The switch keeps no value of its own: it shows the loaded value and moves once the server
  // has answered.
  connect(mail_, &QCheckBox::clicked, this, [this](bool on) {
    // The click has already flipped the box, so follow() first sets it back to the loaded value,
    // while the wanted value travels in "on". setChecked() does not emit clicked, which is why
    // this cannot start a second save; with toggled it would.
    follow();
    MemberSettingsCalls::save(model_, std::nullopt, on);
  });
  ServerAccount& account = ServerAccount::of(model);
  connect(&account, &ServerAccount::memberSettingsChanged, this, &NoticeSettings::follow);
  connect(&account, &ServerAccount::noticeMailChanged, this, &NoticeSettings::follow);
  follow();
}

void NoticeSettings::follow() {
  if (!model_) return;
  const ServerAccount& account = ServerAccount::of(*model_);
  const auto& loaded = account.memberSettings();
  mail_->setEnabled(loaded.has_value());
  // Without loaded settings the box is disabled but still shows the account's separate
  // noticeMail() value, which is why noticeMailChanged is connected to this method as well.
  mail_->setChecked(loaded ? loaded->notifyMail : account.noticeMail());
}

// ---- Account ----

AccountSettings::AccountSettings(AppModel& model, QWidget* parent) : QWidget(parent), model_(&model) {
  setObjectName(QStringLiteral("settings.page.account"));
  auto* page = new QVBoxLayout(this);
  QGroupBox* box = section(page);
  rows_ = rowsOf(box);
  page->addStretch(1);
  connect(&model.account(), &WindowAccount::clientChanged, this, &AccountSettings::rebuild);
  rebuild();
}

void AccountSettings::rebuild() {
  // takeAt() returns null once the layout is empty, which ends the loop. It hands over only the
  // layout item, so the widget has to be deleted too; the labels and buttons inside a row go with
  // it as its children.
  while (QLayoutItem* item = rows_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  if (!model_) return;
  // This copy of the shared_ptr keeps the client alive while the rows are filled from its session.
  const std::shared_ptr<KestrovaClient> client = model_->account().client();
  if (!client) {
    auto* line = SettingLabel::caption(L(QStringLiteral("로그인하면 계정 · 휴지통 · 알림 설정을 바꿀 수 있습니다.")));
    line->setFont(Look::font(Look::Text::body));
    line->setObjectName(QStringLiteral("settings.signedOut"));
    rows_->addWidget(line);
    // Signed out, the page ends with this single line; clientChanged brings the rows after a
    // login.
    return;
  }
  const Member& member = client->session().member;
  auto* who = new QWidget;
  auto* whoLines = new QVBoxLayout(who);
  whoLines->setContentsMargins(0, 0, 0, 0);
  whoLines->setSpacing(1);
  auto* name = new QLabel(member.name);
  name->setTextFormat(Qt::PlainText);
  name->setObjectName(QStringLiteral("settings.member"));
  name->setFont(Look::font(Look::Text::body, QFont::DemiBold));
  auto* login = SettingLabel::caption(member.loginId);
  login->setObjectName(QStringLiteral("settings.loginId"));
  whoLines->addWidget(name, 0, Qt::AlignRight);
  whoLines->addWidget(login, 0, Qt::AlignRight);
  // The empty hint makes SettingLabel leave out its second line.
  rows_->addWidget(SettingLabel::row(L(QStringLiteral("계정")), QString(), who));
  // Makes a button that opens a sheet by naming it to the model. The dialog pointer is captured as
  // it is and read at a later click, so callers must pass string literals or text that lives as
  // long as the button.
  const auto sheet = [this](const char* id, const char* title, const char* dialog) {
    auto* button = new QPushButton(L(QString::fromUtf8(title)));
    button->setObjectName(QLatin1String(id));
    connect(button, &QPushButton::clicked, this, [this, dialog] {
      if (model_) model_->setDialog(QString::fromLatin1(dialog));
    });
    return button;
  };
  rows_->addWidget(SettingLabel::row(L(QStringLiteral("비밀번호")),
                                     L(QStringLiteral("바꾸면 다른 기기 · 명령줄의 로그인은 모두 끝납니다.")),
                                     sheet("settings.password", "비밀번호 바꾸기…", "password")));
  rows_->addWidget(SettingLabel::row(L(QStringLiteral("내 AI")), L(QStringLiteral("AI 채팅에 쓸 내 AI(주소 · 모델 · 키)와 받은 AI.")),
                                     sheet("settings.myAi", "내 AI 설정…", "myAi")));
  rows_->addWidget(SettingLabel::row(L(QStringLiteral("API 키")), L(QStringLiteral("명령줄 · MCP · 라이브러리가 쓰는 키.")),
                                     sheet("settings.apiKeys", "API 키…", "apiKeys")));
}
