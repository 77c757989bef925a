/*
 * Builds every field of both tabs and both sign-up steps once, then shows or hides them from a
 * little state: the chosen tab, sent_ (empty in step 1, the server's reply in step 2),
 * setupNeeded_ and mismatchShown_. Whatever changes that state calls update(), which derives
 * visibility, texts and the button from it. submit() sends the typed values to AccountActions
 * according to the step, and busy and error come back through the window model's signals. The
 * first show starts checkSetup(), which may move the view to the sign-up tab. The coroutines must
 * check that the view still lives after each wait.
 */
#include "Account/SignInView.h"

#include "Account/AccountActions.h"
#include "Account/AccountState.h"
#include "Account/SignInScene.h"
#include "Window/AppModel.h"

#include "KestrovaServer/SessionStore.h"
#include "KestrovaServer/Words.h"

#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTabBar>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Gives an empty string when the key is missing or its value is not a string, so a reply of
// another shape does not throw here.
QString stringOf(const nlohmann::json& reply, const char* key) {
  const auto it = reply.find(key);
  return it != reply.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// The 360 px width fits the card, whose 420 px less two margins of 22 leave 376. The widget has no
// parent until a layout takes it in.
QLineEdit* field(const char* name, const QString& title, bool secure = false) {
  auto* edit = new QLineEdit;
  edit->setObjectName(QLatin1String(name));
  edit->setPlaceholderText(title);
  edit->setFixedWidth(360);
  edit->setMinimumHeight(30);
  if (secure) edit->setEchoMode(QLineEdit::Password);
  return edit;
}

// The scale multiplies the default font's point size, so captions follow the desktop's font
// setting.
QLabel* smallText(const QString& text, double scale) {
  auto* label = new QLabel(text);
  QFont f = label->font();
  f.setPointSizeF(f.pointSizeF() * scale);
  label->setFont(f);
  label->setForegroundRole(QPalette::PlaceholderText);
  label->setAlignment(Qt::AlignCenter);
  label->setTextFormat(Qt::PlainText);
  return label;
}

// The card: a rounded pane of the window's base colour, a little see-through.
class Card : public QWidget {
public:
  using QWidget::QWidget;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Inset by half a pixel so that the 1 px edge, which is centred on the path, is not cut off at
    // the widget's border.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 22, 22);
    QColor fill = palette().color(QPalette::Base);
    fill.setAlphaF(0.82);
    p.fillPath(path, fill);
    QColor edge = palette().color(QPalette::WindowText);
    edge.setAlphaF(0.12);
    p.setPen(QPen(edge, 1));
    p.drawPath(path);
  }
};

} // namespace

// All widgets must exist before the final restyleLinks() and update(), which use them without null
// checks; the signals are connected only after the fields are made for the same reason.
SignInView::SignInView(AppModel& model, QWidget* parent) : QWidget(parent), model_(&model) {
  setObjectName(QStringLiteral("login.view"));
  // The width less the two 32 px margins leaves 576, just what the scene's size hint asks for.
  setMinimumSize(640, 760);
  AccountState& account = AccountState::of(model);

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(32, 32, 32, 32);
  root->setSpacing(0);
  // Paired with the stretch at the end, this keeps the content in the middle when the window is
  // taller than needed.
  root->addStretch(1);

  // Header: the wordmark and two brand lines.
  auto* wordmark = new QLabel(QStringLiteral("Kestrova"));
  wordmark->setAccessibleName(QStringLiteral("Kestrova"));
  QFont markFont = wordmark->font();
  markFont.setPixelSize(40);
  markFont.setWeight(QFont::DemiBold);
  markFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
  wordmark->setFont(markFont);
  wordmark->setAlignment(Qt::AlignCenter);
  root->addWidget(wordmark);
  auto* brand1 = smallText(L(QStringLiteral("데이터 모델링 · 다이어그램")), 1.0);
  QFont spaced = brand1->font();
  spaced.setLetterSpacing(QFont::AbsoluteSpacing, 1.6);
  brand1->setFont(spaced);
  root->addSpacing(4);
  root->addWidget(brand1);
  root->addSpacing(6);
  root->addWidget(smallText(L(QStringLiteral("함께 그리고, 함께 고칩니다")), 1.0));
  root->addSpacing(16);

  auto* scene = new SignInScene;
  scene->setMaximumWidth(640);
  root->addWidget(scene, 0, Qt::AlignHCenter);

  // The card overlaps the lower part of the picture.
  auto* card = new Card;
  card->setFixedWidth(420);
  auto* cardLayout = new QVBoxLayout(card);
  cardLayout->setContentsMargins(22, 22, 22, 22);
  cardLayout->setSpacing(14);
  // A negative gap moves the card up over the scene. The panel ends 34 px above the scene's bottom
  // edge, so 64 px make the card cover the panel's last 30. The card joins the layout after the
  // scene and is therefore stacked above it.
  root->addSpacing(-64);
  root->addWidget(card, 0, Qt::AlignHCenter);

  tabs_ = new QTabBar;
  tabs_->setObjectName(QStringLiteral("login.tabs"));
  tabs_->addTab(L(QStringLiteral("로그인")));
  tabs_->addTab(L(QStringLiteral("초대코드로 가입")));
  tabs_->setExpanding(true);
  tabs_->setFixedWidth(300);
  cardLayout->addWidget(tabs_, 0, Qt::AlignHCenter);

  firstRun_ = new QLabel(L(QStringLiteral(
      "아직 회원이 없습니다. 서버 관리자가 서버 안의 시작 코드(conf/kestrova/bootstrap-invite.txt)로 첫 관리자 계정을 만듭니다.")));
  firstRun_->setObjectName(QStringLiteral("login.firstRun"));
  firstRun_->setTextFormat(Qt::PlainText);
  firstRun_->setWordWrap(true);
  firstRun_->setFixedWidth(340);
  firstRun_->setForegroundRole(QPalette::PlaceholderText);
  cardLayout->addWidget(firstRun_, 0, Qt::AlignHCenter);

  // Without a secret service nothing keeps the session to the next start: said here, once, before
  // the person signs in, rather than found out at the next start.
  if (!account.memoryOnly() && SessionStore::serviceAnswered() == false) {
    auto* unkept = new QLabel(L(QStringLiteral(
        "이 데스크톱에는 비밀 저장소(secret service)가 없어 로그인을 기억할 수 없습니다 — 앱을 시작할 때마다 다시 로그인합니다.")));
    unkept->setObjectName(QStringLiteral("login.unkept"));
    unkept->setTextFormat(Qt::PlainText);
    unkept->setWordWrap(true);
    unkept->setFixedWidth(340);
    unkept->setForegroundRole(QPalette::PlaceholderText);
    cardLayout->addWidget(unkept, 0, Qt::AlignHCenter);
    account.sessionOnlyInMemoryTold = true;
  }

  auto* fields = new QVBoxLayout;
  fields->setSpacing(10);
  server_ = field("login.server", L(QStringLiteral("서버")));
  // Set before textEdited is connected, and setText does not emit that signal anyway, so filling
  // the field does not write the address back.
  server_->setText(account.server());
  email_ = field("login.email", L(QStringLiteral("전자우편")));
  password_ = field("login.password", L(QStringLiteral("비밀번호")), true);
  invite_ = field("signup.invite", L(QStringLiteral("초대코드 (XXXX-XXXX-XXXX)")));
  signupEmail_ = field("signup.email", L(QStringLiteral("전자우편")));
  inviteNote_ = smallText(L(QStringLiteral("이 주소로 6자리 인증번호를 보냅니다. 인증한 전자우편이 로그인 ID 가 됩니다.")), 0.85);
  inviteNote_->setWordWrap(true);
  inviteNote_->setFixedWidth(360);
  message_ = new QLabel;
  message_->setObjectName(QStringLiteral("signup.message"));
  // The address in it comes from the server: shown as written, never as markup.
  message_->setTextFormat(Qt::PlainText);
  message_->setWordWrap(true);
  message_->setFixedWidth(360);
  number_ = field("signup.number", L(QStringLiteral("인증번호 (6자리)")));
  name_ = field("signup.name", L(QStringLiteral("이름")));
  newPassword_ = field("signup.password", L(QStringLiteral("비밀번호")), true);
  newPassword2_ = field("signup.password2", L(QStringLiteral("비밀번호 확인")), true);

  hints_ = new QWidget;
  auto* hintRow = new QHBoxLayout(hints_);
  hintRow->setContentsMargins(0, 0, 0, 0);
  hintRow->setSpacing(4);
  hintRow->addWidget(smallText(L(QStringLiteral("비밀번호는 10자 이상(문장도 됩니다).")), 0.85));
  resend_ = new QPushButton(L(QStringLiteral("인증번호 다시 받기")));
  resend_->setObjectName(QStringLiteral("signup.resend"));
  auto* changeEmail = new QPushButton(L(QStringLiteral("전자우편 바꾸기")));
  changeEmail->setObjectName(QStringLiteral("signup.changeEmail"));
  // Kept as a member because restyleLinks() must reach the button again after a palette change.
  changeEmail_ = changeEmail;
  for (QPushButton* link : {resend_, changeEmail}) {
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    QFont f = link->font();
    f.setPointSizeF(f.pointSizeF() * 0.85);
    link->setFont(f);
  }
  hintRow->addWidget(resend_);
  hintRow->addWidget(smallText(QStringLiteral("·"), 0.85));
  hintRow->addWidget(changeEmail);

  // The list gives the order from top to bottom. Hidden widgets take no room in the layout, so the
  // fields of the other steps leave no gaps.
  for (QWidget* w : std::initializer_list<QWidget*>{server_, email_, password_, invite_, signupEmail_, inviteNote_,
                                                     message_, number_, name_, newPassword_, newPassword2_, hints_})
    fields->addWidget(w, 0, Qt::AlignHCenter);
  cardLayout->addLayout(fields);

  mismatch_ = new QLabel(L(QStringLiteral("두 비밀번호가 다릅니다.")));
  mismatch_->setObjectName(QStringLiteral("login.mismatch"));
  error_ = new QLabel;
  error_->setObjectName(QStringLiteral("login.error"));
  for (QLabel* line : {mismatch_, error_}) {
    // Server texts (the error line) are shown as written, never as markup.
    line->setTextFormat(Qt::PlainText);
    line->setStyleSheet(QStringLiteral("color: #d70015;"));
    line->setWordWrap(true);
    line->setFixedWidth(360);
    line->setAlignment(Qt::AlignCenter);
    cardLayout->addWidget(line, 0, Qt::AlignHCenter);
  }

  submit_ = new QPushButton;
  submit_->setObjectName(QStringLiteral("login.submit"));
  submit_->setDefault(true);
  submit_->setMinimumWidth(120);
  submit_->setMinimumHeight(34);
  cardLayout->addWidget(submit_, 0, Qt::AlignHCenter);

  root->addSpacing(12);
  root->addWidget(smallText(L(QStringLiteral("모델은 하나, 보는 눈은 여럿")), 0.85));
  root->addSpacing(4);
  auto* privacy = new QLabel;
  privacy_ = privacy;
  privacy->setObjectName(QStringLiteral("login.privacy"));
  // Rich text is needed for the link; restyleLinks() writes the content and escapes both the
  // address and the caption.
  privacy->setTextFormat(Qt::RichText);
  privacy->setOpenExternalLinks(true);
  privacy->setAlignment(Qt::AlignCenter);
  QFont caption = privacy->font();
  caption.setPointSizeF(caption.pointSizeF() * 0.85);
  privacy->setFont(caption);
  root->addWidget(privacy);
  root->addStretch(1);

  // The address field edits the application-wide server address as it is typed.
  connect(server_, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (model_) AccountState::of(*model_).setServer(text);
  });
  connect(&account, &AccountState::serverChanged, this, [this] {
    // The comparison leaves the field alone when the change came from it; setting the same text
    // again would move the cursor to the end while typing.
    if (model_ && server_->text() != AccountState::of(*model_).server()) server_->setText(AccountState::of(*model_).server());
  });
  // One e-mail for the sign-in tab and step 1, one password for the sign-in tab and step 2.
  const auto twin = [this](QLineEdit* a, QLineEdit* b) {
    connect(a, &QLineEdit::textChanged, b, [b](const QString& t) {
      if (b->text() != t) b->setText(t);
    });
    connect(b, &QLineEdit::textChanged, a, [a](const QString& t) {
      if (a->text() != t) a->setText(t);
    });
  };
  twin(email_, signupEmail_);
  twin(password_, newPassword_);
  // Each keystroke runs update(), since the main button is enabled by what ready() finds in these
  // fields.
  for (QLineEdit* edit : {email_, password_, invite_, signupEmail_, number_, name_, newPassword_, newPassword2_})
    connect(edit, &QLineEdit::textChanged, this, &SignInView::update);
  connect(email_, &QLineEdit::returnPressed, password_, qOverload<>(&QWidget::setFocus));
  for (QLineEdit* edit : {password_, signupEmail_, newPassword2_}) connect(edit, &QLineEdit::returnPressed, this, &SignInView::submit);
  connect(submit_, &QPushButton::clicked, this, &SignInView::submit);
  // Changing tabs drops the server's reply, so sign-up starts again at step 1, and an error from
  // the other tab does not stay on screen.
  connect(tabs_, &QTabBar::currentChanged, this, [this] {
    sent_.reset();
    if (model_) model_->setError(std::nullopt);
    update();
  });
  // The task is dropped on purpose: the coroutine starts at once and runs on without anyone
  // holding it.
  connect(resend_, &QPushButton::clicked, this, [this] { requestNumber(); });
  // Back to step 1 with the invite code and the e-mail still filled in, as only the reply is
  // cleared.
  connect(changeEmail, &QPushButton::clicked, this, [this] {
    sent_.reset();
    if (model_) model_->setError(std::nullopt);
    update();
  });
  // The view does not track calls itself; the model's busy flag and error line reach the screen
  // through these two signals.
  connect(&model, &AppModel::busyChanged, this, &SignInView::update);
  connect(&model, &AppModel::errorChanged, this, &SignInView::update);
  restyleLinks();
  update();
}

// The colour is written into the style sheet and the HTML as a fixed name, so neither follows the
// palette by itself and both are built again here.
void SignInView::restyleLinks() {
  const QString link = palette().color(QPalette::Link).name();
  for (QPushButton* button : {resend_, changeEmail_})
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 0; }"
                                         "QPushButton:disabled { color: palette(mid); }").arg(link));
  privacy_->setText(QStringLiteral("<a style=\"color: %1\" href=\"%2\">%3</a>")
                        .arg(link, Words::privacyURL().toHtmlEscaped(), L(QStringLiteral("개인정보처리방침")).toHtmlEscaped()));
}

void SignInView::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) restyleLinks();
}

QString SignInView::tab() const { return tabs_->currentIndex() == 1 ? QStringLiteral("signup") : QStringLiteral("login"); }

// Any text other than "signup" selects the sign-in tab. A real change of tab runs the
// currentChanged handler, which also clears sent_ and the model's error.
void SignInView::setTab(const QString& tab) { tabs_->setCurrentIndex(tab == QLatin1String("signup") ? 1 : 0); }

// Checks only that the current step's fields are not empty. Whether the two new passwords match is
// left to submit(), so the button can be enabled while they differ.
bool SignInView::ready() const {
  if (tab() == QLatin1String("login")) return !email_->text().isEmpty() && !password_->text().isEmpty();
  if (!sent_) return !invite_->text().isEmpty() && !signupEmail_->text().isEmpty();
  return !number_->text().isEmpty() && !name_->text().isEmpty() && !newPassword_->text().isEmpty() &&
         !newPassword2_->text().isEmpty();
}

// Only the channel "outbox" selects the text about the server's folder; any other or missing
// channel gives the text about a sent mail.
QString SignInView::sentMessage(const nlohmann::json& reply) {
  const QString email = stringOf(reply, "email");
  if (stringOf(reply, "channel") == QLatin1String("outbox"))
    return L(QStringLiteral("{0} 의 인증번호를 서버 데이터 폴더의 발송함(outbox)에 적었습니다 — 이 서버는 아직 메일 발송이 설정되지 않았습니다."),
             email);
  return L(QStringLiteral("{0} 로 인증번호를 보냈습니다. 10분 안에 넣어 주세요."), email);
}

// Hides QWidget::update(), so a plain update() in this class refreshes the state of the widgets
// and does not ask for a repaint. It reads state and writes only to child widgets, so it may be
// called at any time after construction.
void SignInView::update() {
  const bool login = tab() == QLatin1String("login");
  const bool step1 = !login && !sent_;
  const bool step2 = !login && sent_;
  const bool busy = model_ && model_->busy();
  // With no members on the server there is nobody to sign in, so that tab is closed while setup is
  // needed.
  tabs_->setTabEnabled(0, !setupNeeded_);
  firstRun_->setVisible(setupNeeded_ && !sent_);
  email_->setVisible(login);
  password_->setVisible(login);
  invite_->setVisible(step1);
  signupEmail_->setVisible(step1);
  inviteNote_->setVisible(step1);
  message_->setVisible(step2);
  if (sent_) {
    message_->setText(sentMessage(*sent_));
    // The message wraps, so its height depends on the address in it; the minimum is taken from the
    // text just set, to keep lines from being cut.
    message_->setMinimumHeight(message_->heightForWidth(message_->width()));
  }
  for (QWidget* w : std::initializer_list<QWidget*>{number_, name_, newPassword_, newPassword2_, hints_}) w->setVisible(step2);
  resend_->setEnabled(!busy);
  mismatch_->setVisible(mismatchShown_);
  const std::optional<QString> error = model_ ? model_->error() : std::nullopt;
  error_->setText(error.value_or(QString()));
  // The two red lines never show together: a password mismatch hides the model's error.
  error_->setVisible(!mismatchShown_ && error.has_value());
  submit_->setText(busy ? QStringLiteral("…")
                        : login ? L(QStringLiteral("로그인"))
                        : step1 ? L(QStringLiteral("인증번호 받기"))
                                : L(QStringLiteral("가입")));
  submit_->setEnabled(!busy && ready());
}

// Serves the button and the Enter key alike. Each path calls update() after resetting the mismatch
// flag, so an old mismatch line is gone before the server call begins.
void SignInView::submit() {
  if (!model_) return;
  mismatchShown_ = false;
  if (tab() == QLatin1String("login")) {
    update();
    AccountActions::signIn(*model_, email_->text(), password_->text());
    return;
  }
  if (!sent_) {
    update();
    requestNumber();
    return;
  }
  // Compared here, before any call, so a mistyped password does not reach the server.
  if (newPassword_->text() != newPassword2_->text()) {
    mismatchShown_ = true;
    update();
    return;
  }
  update();
  // The id from the number request ties the account to the verified e-mail; without a string
  // there, no sign-up call is made.
  const auto verifyId = sent_->find("verifyId");
  if (verifyId == sent_->end() || !verifyId->is_string()) return;
  AccountActions::signUp(*model_, QString::fromStdString(verifyId->get<std::string>()), number_->text(), name_->text(),
                         newPassword_->text());
}

// Used for the first request and for sending the number again. Without a reply sent_ stays as it
// was, so a failed first request remains at step 1 and a failed repeat remains at step 2.
QCoro::Task<void> SignInView::requestNumber() {
  if (!model_) co_return;
  // The view may be destroyed while the call is waiting; after co_await, members may be touched
  // only once this pointer is checked.
  QPointer<SignInView> self(this);
  const std::optional<nlohmann::json> reply =
      co_await AccountActions::signupCode(*model_, invite_->text(), signupEmail_->text());
  if (!self || !reply) co_return;
  // Storing the reply is what moves the view to step 2. A number typed for an earlier request is
  // then cleared.
  sent_ = *reply;
  number_->clear();
  number_->setFocus();
  update();
}

QCoro::Task<void> SignInView::checkSetup() {
  if (!model_) co_return;
  QPointer<SignInView> self(this);
  const bool needed = co_await AccountActions::setupNeeded(AccountState::of(*model_));
  if (!self) co_return;
  // Must be set before setTab(), whose change signal runs update() and reads this flag.
  setupNeeded_ = needed;
  if (needed) setTab(QStringLiteral("signup"));
  update();
  // Emitted last, so listeners see the final tab and setupNeeded(); it is not emitted if the view
  // or model is gone.
  emit checked();
}

// Show events come again each time the view is shown, but the focus and the setup check belong to
// the first one only.
void SignInView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (checkedOnce_) return;
  checkedOnce_ = true;
  if (tab() == QLatin1String("login")) email_->setFocus();
  checkSetup();
}

bool SignInView::dark() const { return palette().color(QPalette::Window).lightnessF() < 0.5; }

// The gradient spans the current height and fills the whole widget; it shows through the card,
// which is painted at 82 percent opacity.
void SignInView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QLinearGradient g(0, 0, 0, height());
  if (dark()) {
    g.setColorAt(0, QColor::fromRgbF(0.04f, 0.08f, 0.15f));
    g.setColorAt(0.5, QColor::fromRgbF(0.07f, 0.13f, 0.23f));
    g.setColorAt(1, QColor::fromRgbF(0.1f, 0.16f, 0.29f));
  } else {
    g.setColorAt(0, QColor::fromRgbF(0.79f, 0.87f, 0.99f));
    g.setColorAt(0.5, QColor::fromRgbF(0.89f, 0.94f, 1.0f));
    g.setColorAt(1, QColor::fromRgbF(0.96f, 0.98f, 1.0f));
  }
  p.fillRect(rect(), g);
}
