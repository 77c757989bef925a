/*
 * Builds the invite tab of the admin sheet, issues invite codes and draws the list of issued ones.
 * invitesTab() makes the widgets that issue() and updateInvites() use, so it has to run first.
 * issue() posts the form and passes the code in the reply to setShown(). The list is drawn from
 * invites_, inviteTotal_ and inviteOffset_ alone: updateInvites() asks the server for nothing,
 * while a page change stores the new offset and starts loadInvites(). AdminRules::invite()
 * supplies the wording and state of each row.
 */
#include "Account/AdminSheet.h"

#include "Account/AdminRules.h"
#include "Views/SheetParts.h"
#include "Views/Card.h"
#include "Views/Detach.h"
#include "Views/Glyph.h"
#include "Views/Look.h"
#include "Views/Pager.h"
#include "Views/Pill.h"
#include "Views/Ago.h"
#include "Views/ShadeBox.h"
#include "Window/AppModel.h"

#include "KestrovaServer/ServerError.h"
#include "KestrovaServer/Words.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QColor blue(0x00, 0x7A, 0xFF);
const QColor green(0x34, 0xC7, 0x59);

// Spaces and tabs trimmed at both ends; line breaks stay.
QString blanksTrimmed(QString text) {
  while (!text.isEmpty() && (text.front() == u' ' || text.front() == u'\t')) text.remove(0, 1);
  while (!text.isEmpty() && (text.back() == u' ' || text.back() == u'\t')) text.chop(1);
  return text;
}

} // namespace

QWidget* AdminSheet::invitesTab() {
  auto* tab = new QWidget;
  auto* column = new QVBoxLayout(tab);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(18);

  auto* form = new QWidget;
  auto* formColumn = new QVBoxLayout(form);
  formColumn->setContentsMargins(14, 14, 14, 14);
  formColumn->setSpacing(12);
  auto* line = new QHBoxLayout;
  line->setSpacing(10);
  // The e-mail field's row: the text background in a rounded box with a faint edge.
  auto* emailRow = new ShadeBox(7, ShadeBox::base, [](const QWidget* w) { return Look::primary(w, 0.12); });
  auto* emailLine = new QHBoxLayout(emailRow);
  emailLine->setContentsMargins(8, 6, 8, 6);
  emailLine->setSpacing(6);
  auto* envelope = new QLabel;
  envelope->setPixmap(symbol(QStringLiteral("envelope")).pixmap(14, 14));
  inviteEmail_ = new QLineEdit;
  inviteEmail_->setObjectName(QStringLiteral("admin.invite.email"));
  inviteEmail_->setFrame(false);
  inviteEmail_->setPlaceholderText(L(QStringLiteral("받을 사람 전자우편 (선택 — 비우면 누구나)")));
  connect(inviteEmail_, &QLineEdit::returnPressed, this, [this] { detach(issue()); });
  emailLine->addWidget(envelope);
  emailLine->addWidget(inviteEmail_, 1);
  days_ = new QComboBox;
  days_->setObjectName(QStringLiteral("admin.invite.days"));
  // The day count travels as item data, so issue() does not depend on the translated label.
  for (const int d : {1, 3, 7, 14, 30}) days_->addItem(L(QStringLiteral("{0}일"), qint64(d)), d);
  // Index 2 is the entry for 7 days. issue() returns to the same index, so a change to the list of
  // days has to keep both places in step.
  days_->setCurrentIndex(2);
  auto* valid = new QLabel(L(QStringLiteral("유효")));
  issue_ = new QPushButton(symbol(QStringLiteral("ticket")), L(QStringLiteral("발급")));
  issue_->setObjectName(QStringLiteral("admin.invite.issue"));
  // In a dialog, Enter also presses an auto-default button. With that off, Enter in the address
  // field issues through returnPressed alone and not a second time through this button.
  issue_->setAutoDefault(false);
  connect(issue_, &QPushButton::clicked, this, [this] { detach(issue()); });
  line->addWidget(emailRow, 1);
  line->addWidget(valid);
  line->addWidget(days_);
  line->addWidget(issue_);
  formColumn->addLayout(line);
  inviteSecret_ = new QVBoxLayout;
  inviteSecret_->setContentsMargins(0, 0, 0, 0);
  formColumn->addLayout(inviteSecret_);
  auto* formCard = new Card(L(QStringLiteral("새 초대코드")), std::nullopt, false, nullptr, form);
  SheetParts::fullWidth(formCard, form);
  column->addWidget(formCard);

  invitePager_ = new Pager(0, AdminRules::pageSize, 0, L(QStringLiteral("건")), QStringLiteral("admin.invites"),
                           [this](int offset) {
                             inviteOffset_ = offset;
                             detach(loadInvites());
                           });
  invitesCard_ = new Card(L(QStringLiteral("발급한 초대")), 0, true, nullptr, nullptr);
  invitesCard_->setObjectName(QStringLiteral("admin.invites"));
  SheetParts::pagedList(invitesCard_, inviteRows_, invitePager_);
  column->addWidget(invitesCard_, 1);
  // Comes last because it writes to the card, the pager and the row layout set up above. Until a
  // load fills invites_, it shows the empty line.
  updateInvites();
  return tab;
}

// Reads the form before the request goes out, so later edits in the fields do not alter the invite
// being issued.
QCoro::Task<void> AdminSheet::issue() {
  QPointer<AdminSheet> self(this);
  nlohmann::json body = nlohmann::json::object();
  body["days"] = days_->currentData().toInt();
  // An address of blanks only becomes empty and is left out of the body: with 7 days chosen, the
  // request is then just {"days": 7}, an invite for anyone.
  const QString email = blanksTrimmed(inviteEmail_->text());
  if (!email.isEmpty()) body["email"] = email.toStdString();
  // Not awaited here: a capturing lambda made inside an await is destroyed twice by this compiler.
  return perform([self, body](KestrovaClient& client) -> QCoro::Task<void> {
    // `self` and `body` are captures, which live in the lambda object and not in the coroutine
    // frame, so this relies on perform() keeping the lambda until the task ends. The sheet may be
    // closed during the wait, hence the check of `self` before any member is touched.
    const nlohmann::json reply = co_await client.call(QStringLiteral("POST"), QStringLiteral("/admin/invites"), body);
    if (!self) co_return;
    self->setShown(Shown{1, L(QStringLiteral("초대코드")), looseText(reply, "code").value_or(QString()),
                         L(QStringLiteral("{0} 까지, 한 번만 쓸 수 있습니다. 이 창을 닫으면 다시 볼 수 없습니다 — 받을 사람에게 따로 "
                                          "전하세요."),
                           stamp(looseText(reply, "expiresOn")))});
    // Reached only after a reply: if the call throws, the typed address and the chosen days stay
    // in the form for another try.
    self->inviteEmail_->clear();
    self->days_->setCurrentIndex(2);
    self->inviteOffset_ = 0;
  });
}

void AdminSheet::updateInvites() {
  invitesCard_->setCount(inviteTotal_);
  invitePager_->setPage(inviteOffset_, inviteTotal_);
  SheetParts::clear(inviteRows_);
  if (invites_.empty())
    inviteRows_->addWidget(SheetParts::emptyLine(L(QStringLiteral("발급한 초대가 없습니다.")), QStringLiteral("admin.invites.none"), 24));
  bool first = true;
  for (const auto& invite : invites_) {
    // The rule goes before each row but the first, so three invites get two rules and none trails
    // the list.
    if (!first) inviteRows_->addWidget(SheetParts::insetRule(60));
    first = false;
    inviteRows_->addWidget(inviteRow(invite));
  }
  inviteRows_->addStretch(1);
}

QWidget* AdminSheet::inviteRow(const nlohmann::json& invite) {
  const AdminRules::InviteTexts t = AdminRules::invite(invite);
  using State = AdminRules::InviteTexts::State;
  // Disc and pill share this colour. Any state other than used or valid falls through to the muted
  // one.
  const QColor color = t.state == State::used ? green : t.state == State::valid ? blue : Look::secondary(this);
  auto* w = new QWidget;
  w->setObjectName(QStringLiteral("admin.invite.row"));
  auto* row = new QHBoxLayout(w);
  row->setContentsMargins(14, 9, 14, 9);
  row->setSpacing(12);
  row->addWidget(new SheetParts::SymbolDisc(t.symbol, color, 13, 0.13));
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* title = new QLabel(t.title);
  title->setTextFormat(Qt::PlainText); // addresses and logins as typed
  // Only an invite bound to an address gets the strong title; the text for an open one is greyed
  // like a placeholder.
  if (t.addressed) title->setFont(Look::font(Look::Text::body, QFont::Medium));
  else title->setForegroundRole(QPalette::PlaceholderText);
  auto* issued = new QLabel(t.issued);
  // By default QLabel guesses the format, and text that looks like HTML would be rendered as
  // markup.
  issued->setTextFormat(Qt::PlainText);
  issued->setFont(Look::font(Look::Text::callout));
  issued->setForegroundRole(QPalette::PlaceholderText);
  texts->addWidget(title);
  texts->addWidget(issued);
  row->addLayout(texts, 1);
  auto* right = new QVBoxLayout;
  right->setSpacing(2);
  auto* pill = new Pill(t.pill, color);
  pill->setObjectName(QStringLiteral("admin.invite.state"));
  right->addWidget(pill, 0, Qt::AlignRight);
  auto* detail = new QLabel(t.detail);
  detail->setTextFormat(Qt::PlainText);
  detail->setFont(Look::font(Look::Text::caption));
  detail->setForegroundRole(QPalette::PlaceholderText);
  right->addWidget(detail, 0, Qt::AlignRight);
  row->addLayout(right);
  return w;
}
