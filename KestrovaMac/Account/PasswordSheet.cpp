/*
 * Builds a window-modal dialog for changing the account password and drives it from two flags,
 * busy_ and done_. Editing a field runs update(), which derives the rule rows, the submit button
 * and the visible page from the field texts and those flags, so code that changes a flag has to
 * call update() afterwards. change() sends the request as a coroutine and, when it resumes, leaves
 * either an error line or done_ set, which swaps the form for the confirmation. The passwords have
 * no members of their own: they live in the three line edits.
 */
#include "Account/PasswordSheet.h"

#include "Account/AccountState.h"
#include "Account/PasswordRules.h"
#include "Window/AppModel.h"

#include "KestrovaServer/ServerError.h"
#include "KestrovaServer/Words.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

QLineEdit* secureField(const char* name) {
  auto* field = new QLineEdit;
  field->setObjectName(QLatin1String(name));
  field->setEchoMode(QLineEdit::Password);
  field->setClearButtonEnabled(false);
  return field;
}

// A caption-size secondary title above its field.
QWidget* titled(const QString& title, QWidget* content) {
  // Created without a parent, box takes ownership of the label and the content when they enter its
  // layout. The caller in turn has to put box into a layout, or nothing owns it.
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  auto* label = new QLabel(title);
  label->setForegroundRole(QPalette::PlaceholderText);
  QFont caption = label->font();
  caption.setPointSizeF(caption.pointSizeF() * 0.85);
  label->setFont(caption);
  layout->addWidget(label);
  layout->addWidget(content);
  return box;
}

// The band's symbol: a padlock in the indigo tone on a tinted rounded square.
QPixmap lockGlyph() {
  const QColor indigo(88, 86, 214);
  QPixmap pixmap(36, 36);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  QColor back = indigo;
  back.setAlphaF(0.16);
  p.setPen(Qt::NoPen);
  p.setBrush(back);
  p.drawRoundedRect(QRectF(0, 0, 36, 36), 9, 9);
  p.setPen(QPen(indigo, 2.4));
  p.setBrush(Qt::NoBrush);
  // Angles count in sixteenths of a degree from three o'clock, so 0 to 180 * 16 is the upper half
  // of the ellipse. Its box spans y 7 to 21, so the arc ends at y 14, at x 12 and 24, where the
  // two straight legs continue down to y 17.
  p.drawArc(QRectF(12, 7, 12, 14), 0, 180 * 16);
  p.drawLine(QPointF(12, 14), QPointF(12, 17));
  p.drawLine(QPointF(24, 14), QPointF(24, 17));
  p.setPen(Qt::NoPen);
  p.setBrush(indigo);
  // Starts at y 16, one unit above the end of the legs, and is drawn last so that it covers the
  // joint.
  p.drawRoundedRect(QRectF(9, 16, 18, 13), 3, 3);
  return pixmap;
}

} // namespace

PasswordSheet::PasswordSheet(AppModel& model, QWidget* parent) : QDialog(parent), model_(&model) {
  setObjectName(QStringLiteral("password.sheet"));
  setWindowModality(Qt::WindowModal);
  setWindowTitle(L(QStringLiteral("비밀번호 바꾸기")));
  setFixedWidth(460);

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);

  // The band: symbol, title and summary.
  auto* band = new QWidget;
  auto* bandLayout = new QHBoxLayout(band);
  bandLayout->setContentsMargins(20, 16, 20, 16);
  auto* lock = new QLabel;
  lock->setPixmap(lockGlyph());
  bandLayout->addWidget(lock, 0, Qt::AlignTop);
  auto* bandText = new QVBoxLayout;
  auto* title = new QLabel(L(QStringLiteral("비밀번호 바꾸기")));
  QFont headline = title->font();
  headline.setBold(true);
  headline.setPointSizeF(headline.pointSizeF() * 1.2);
  title->setFont(headline);
  auto* summary = new QLabel(L(QStringLiteral("바꾸면 다른 기기 · 명령줄의 로그인은 모두 끝납니다.")));
  summary->setWordWrap(true);
  summary->setForegroundRole(QPalette::PlaceholderText);
  bandText->addWidget(title);
  bandText->addWidget(summary);
  bandLayout->addLayout(bandText, 1);
  root->addWidget(band);

  const auto divider = [] {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
  };
  root->addWidget(divider());

  // Page 0 is the form and page 1 the confirmation. update() selects them by number, so the order
  // of the two addWidget calls matters.
  pages_ = new QStackedWidget;
  auto* formPage = new QWidget;
  auto* formOuter = new QVBoxLayout(formPage);
  formOuter->setContentsMargins(20, 20, 20, 20);
  auto* form = new QFrame;
  form->setObjectName(QStringLiteral("password.form"));
  form->setFrameShape(QFrame::StyledPanel);
  auto* formLayout = new QVBoxLayout(form);
  formLayout->setContentsMargins(14, 14, 14, 14);
  formLayout->setSpacing(12);
  current_ = secureField("password.current");
  next_ = secureField("password.next");
  next2_ = secureField("password.next2");
  formLayout->addWidget(titled(L(QStringLiteral("지금 비밀번호")), current_));
  formLayout->addWidget(titled(L(QStringLiteral("새 비밀번호")), next_));
  formLayout->addWidget(titled(L(QStringLiteral("새 비밀번호 확인")), next2_));
  auto* ruleBox = new QVBoxLayout;
  ruleBox->setSpacing(3);
  // One label for each entry of PasswordRules::rules(), in the same order; update() fills in the
  // text. A third rule would need a third label here, because update() stops at the shorter of the
  // two lists.
  for (int i = 0; i < 2; ++i) {
    auto* row = new QLabel;
    row->setObjectName(QStringLiteral("password.rule%1").arg(i + 1));
    QFont caption = row->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    row->setFont(caption);
    ruleRows_ << row;
    ruleBox->addWidget(row);
  }
  formLayout->addLayout(ruleBox);
  formOuter->addWidget(form);
  pages_->addWidget(formPage);

  auto* donePage = new QWidget;
  auto* doneLayout = new QVBoxLayout(donePage);
  doneLayout->setContentsMargins(20, 38, 20, 38);
  doneLayout->setSpacing(8);
  auto* check = new QLabel(QStringLiteral("✔"));
  QFont mark = check->font();
  mark.setPointSize(30);
  check->setFont(mark);
  check->setStyleSheet(QStringLiteral("color: #34c759;"));
  check->setAlignment(Qt::AlignCenter);
  auto* changed = new QLabel(L(QStringLiteral("바꿨습니다.")));
  changed->setObjectName(QStringLiteral("password.done"));
  changed->setFont(headline);
  changed->setAlignment(Qt::AlignCenter);
  auto* after = new QLabel(L(QStringLiteral("다른 기기의 로그인은 모두 끝났습니다. 이 앱은 그대로 로그인돼 있습니다.")));
  after->setWordWrap(true);
  after->setAlignment(Qt::AlignCenter);
  after->setForegroundRole(QPalette::PlaceholderText);
  doneLayout->addWidget(check);
  doneLayout->addWidget(changed);
  doneLayout->addWidget(after);
  pages_->addWidget(donePage);
  root->addWidget(pages_);
  root->addWidget(divider());

  // The footer: the error line, then the buttons.
  auto* foot = new QHBoxLayout;
  foot->setContentsMargins(20, 12, 20, 12);
  error_ = new QLabel;
  error_->setObjectName(QStringLiteral("password.error"));
  error_->setWordWrap(true);
  error_->setStyleSheet(QStringLiteral("color: #d70015;"));
  foot->addWidget(error_, 1);
  cancel_ = new QPushButton(L(QStringLiteral("취소")));
  submit_ = new QPushButton(L(QStringLiteral("바꾸기")));
  submit_->setObjectName(QStringLiteral("password.submit"));
  submit_->setDefault(true);
  close_ = new QPushButton(L(QStringLiteral("닫기")));
  close_->setObjectName(QStringLiteral("password.close"));
  close_->hide();
  foot->addWidget(cancel_);
  foot->addWidget(submit_);
  foot->addWidget(close_);
  root->addLayout(foot);

  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(close_, &QPushButton::clicked, this, &QDialog::accept);
  connect(submit_, &QPushButton::clicked, this, [this] { change(); });
  // Unlike textEdited, textChanged also fires for clear(), so clearFields() runs update() again
  // when a field held text.
  for (QLineEdit* field : {current_, next_, next2_}) connect(field, &QLineEdit::textChanged, this, &PasswordSheet::update);
  // Sets the initial state. It has to come last because it uses the rule rows, the pages and all
  // three buttons.
  update();
}

// The destructor body runs before QWidget deletes the children, so the fields, and the widgets
// update() reaches through textChanged, still exist here. It covers a sheet destroyed without
// passing through done().
PasswordSheet::~PasswordSheet() { clearFields(); }

void PasswordSheet::clearFields() {
  for (QLineEdit* field : {current_, next_, next2_}) field->clear();
}

// QDialog's accept() and reject() both end here, so one override serves both buttons and Escape. A
// request already running is not stopped by closing; change() copes with that when it resumes.
void PasswordSheet::done(int result) {
  // Typed passwords never outlive the sheet, whichever way it closes.
  clearFields();
  QDialog::done(result);
}

void PasswordSheet::update() {
  const QList<PasswordRules::Rule> rules = PasswordRules::rules(next_->text(), next2_->text());
  for (int i = 0; i < rules.size() && i < ruleRows_.size(); ++i) {
    const bool ok = rules[i].ok;
    ruleRows_[i]->setText((ok ? QStringLiteral("✔ ") : QStringLiteral("○ ")) + rules[i].text);
    ruleRows_[i]->setProperty("ok", ok);
    ruleRows_[i]->setStyleSheet(ok ? QStringLiteral("color: #34c759;") : QString());
    ruleRows_[i]->setForegroundRole(ok ? QPalette::WindowText : QPalette::PlaceholderText);
  }
  submit_->setEnabled(PasswordRules::canChange(current_->text(), next_->text(), next2_->text(), busy_));
  pages_->setCurrentIndex(done_ ? 1 : 0);
  cancel_->setVisible(!done_);
  submit_->setVisible(!done_);
  close_->setVisible(done_);
  close_->setDefault(done_);
  submit_->setDefault(!done_);
}

QCoro::Task<void> PasswordSheet::change() {
  // The sheet may be deleted while the request is pending. This guarded pointer then turns null,
  // and it can still be read because it lives in the coroutine frame, not in the sheet.
  QPointer<PasswordSheet> self(this);
  if (next_->text() != next2_->text()) {
    error_->setText(L(QStringLiteral("새 비밀번호 두 칸이 다릅니다.")));
    update();
    co_return;
  }
  busy_ = true;
  update();
  // Copies the texts before the coroutine suspends, so clearing or editing the fields during the
  // request does not alter what is sent.
  const nlohmann::json body{{"current", current_->text().toStdString()}, {"next", next_->text().toStdString()}};
  std::optional<QString> failure;
  const std::shared_ptr<KestrovaClient> client = model_ ? AccountState::of(*model_).client() : nullptr;
  if (!client) {
    failure = ServerError::network(L(QStringLiteral("로그인한 뒤 쓸 수 있습니다."))).description();
  } else {
    try {
      const QString post = QString::fromLatin1("POST");
      const QString path = QString::fromLatin1("/auth/password");
      co_await client->call(post, path, body);
    } catch (...) {
      failure = AppModel::words(std::current_exception());
    }
  }
  // Has to precede every use of a member after the co_await, since `this` may be gone by now.
  if (!self) co_return;
  busy_ = false;
  if (failure) {
    error_->setText(*failure);
  } else {
    error_->clear();
    // Set before clearFields(), whose textChanged signals run update(): those runs then already
    // show the confirmation instead of a form with emptied fields.
    done_ = true;
    clearFields();
  }
  update();
}
