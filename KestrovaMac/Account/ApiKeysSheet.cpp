/*
 * Runs the sheet that lists the account's API keys and renames or revokes them. The constructor
 * builds the widgets and starts opening(), which loads the keys and then looks for the client
 * feed. Renames and revocations go through change(), which calls load() afterwards; load()
 * replaces keys_ and max_, and updateList() rebuilds the rows from them. An open rename and a
 * half-confirmed revocation are kept by key id in renaming_ and revoking_, so they outlast a
 * rebuild. Waits may end after the sheet is gone, hence the QPointer checks.
 */
#include "Account/ApiKeysSheet.h"

#include "Account/AccountState.h"
#include "Account/LooseRecord.h"
#include "Views/SheetParts.h"
#include "Views/QueryEscape.h"
#include "Views/Ago.h"
#include "Views/BandTone.h"
#include "Views/Card.h"
#include "Views/Detach.h"
#include "Views/Glyph.h"
#include "Views/Look.h"
#include "Views/Pill.h"
#include "Views/SheetBand.h"
#include "Views/SheetFoot.h"
#include "Window/AppModel.h"

#include "KestrovaServer/ServerError.h"
#include "KestrovaServer/Words.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QColor teal(0x30, 0xB0, 0xC7);
const QColor green(0x34, 0xC7, 0x59);

} // namespace

ApiKeysSheet::ApiKeysSheet(AppModel& model, QWidget* parent) : QDialog(parent), model_(&model) {
  setObjectName(QStringLiteral("apikeys.sheet"));
  setWindowTitle(L(QStringLiteral("API 키")));
  setFixedSize(780, 640);
  // The widgets must exist before the next two calls: updateList() writes to them, and opening()
  // runs inside the constructor up to its first wait, where a failure would already go to the
  // foot.
  build();
  updateList();
  detach(opening());
}

void ApiKeysSheet::build() {
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);

  spinner_ = SheetParts::spinner(QStringLiteral("apikeys.busy"));
  band_ = new SheetBand(symbol(QStringLiteral("key.horizontal.fill")), BandTone::teal(), L(QStringLiteral("API 키")),
                        QString(), spinner_);
  root->addWidget(band_);
  root->addWidget(Look::divider());

  QVBoxLayout* column = SheetParts::scrolledColumn(root);

  auto* info = new QLabel(L(QStringLiteral("키는 여기서 만들어지고 서버에는 공개키만 갑니다 — 비밀 부분은 만들 때 한 번만 보입니다. 키로 연 "
                                          "세션도 웹과 같은 봉투(암호화 · 위변조 · 재전송 방지)를 씁니다.")));
  info->setWordWrap(true);
  info->setFont(Look::font(Look::Text::callout));
  info->setForegroundRole(QPalette::PlaceholderText);
  auto* infoRow = new QHBoxLayout;
  infoRow->setSpacing(6);
  auto* shield = new QLabel;
  shield->setPixmap(symbol(QStringLiteral("lock.shield")).pixmap(14, 14));
  infoRow->addWidget(shield, 0, Qt::AlignTop);
  infoRow->addWidget(info, 1);
  column->addLayout(infoRow);

  // Stays empty until updateMade() puts the box of a new key in it.
  madeSlot_ = new QVBoxLayout;
  madeSlot_->setContentsMargins(0, 0, 0, 0);
  column->addLayout(madeSlot_);

  // draftForm() runs here and sets name_, whose parent, the form itself, is needed two lines
  // below.
  draftCard_ = new Card(L(QStringLiteral("새 API 키")), std::nullopt, false, nullptr, draftForm());
  draftCard_->setObjectName(QStringLiteral("apikeys.draft"));
  SheetParts::fullWidth(draftCard_, name_->parentWidget());
  draftCard_->hide();
  column->addWidget(draftCard_);

  add_ = new QPushButton(symbol(QStringLiteral("plus")), L(QStringLiteral("새 API 키")));
  add_->setObjectName(QStringLiteral("apikeys.add"));
  // Otherwise Return in a text field of the dialog, such as the rename field, could press this
  // button and start a draft.
  add_->setAutoDefault(false);
  connect(add_, &QPushButton::clicked, this, [this] { detach(startDraft()); });
  list_ = new QWidget;
  // The layout attaches itself to list_; updateList() casts it back to this type.
  new QVBoxLayout(list_);
  list_->layout()->setContentsMargins(0, 0, 0, 0);
  list_->layout()->setSpacing(0);
  keysCard_ = new Card(L(QStringLiteral("내 키")), 0, false, add_, list_);
  keysCard_->setObjectName(QStringLiteral("apikeys.keys"));
  SheetParts::fullWidth(keysCard_, list_);
  column->addWidget(keysCard_);
  column->addStretch(1);
  root->addWidget(Look::divider());

  foot_ = SheetParts::closeFoot(this, QStringLiteral("apikeys.close"));
  root->addWidget(foot_);
}

// Loads the keys first, so that a slow feed, which may take until its timeout, does not hold up
// the list.
QCoro::Task<void> ApiKeysSheet::opening() {
  QPointer<ApiKeysSheet> self(this);
  co_await load();
  if (!self || !model_) co_return;
  const QString server = AccountState::of(*model_).server();
  auto feed = co_await servesCli(server, AccountState::of(*model_).network());
  if (!self) co_return;
  feed_ = std::move(feed);
  // A key may have been made while the feed was loading; its box is redrawn, now with the set-up
  // steps if there are any.
  updateMade();
}

// Replaces the list with the server's. It catches its own failures, so callers can await it
// without a handler, and a failure leaves the old keys in place. It does not touch the busy count;
// change() and make() hold that around it.
QCoro::Task<void> ApiKeysSheet::load() {
  QPointer<ApiKeysSheet> self(this);
  // The newest load wins: with loads 1 and 2 under way, the reply or error of load 1 finds the
  // ticket at 2 and is dropped.
  const int ticket = ++loadTicket_;
  try {
    // Held by the coroutine as a shared pointer, so the client stays alive until the call returns.
    const std::shared_ptr<KestrovaClient> client = model_ ? model_->account().client() : nullptr;
    if (!client) throw ServerError::network(L(QStringLiteral("로그인한 뒤 쓸 수 있습니다.")));
    const nlohmann::json reply = co_await client->call(QStringLiteral("GET"), QStringLiteral("/apikeys"));
    if (!self || ticket != loadTicket_) co_return;
    ApiKeyRules::KeyList list = ApiKeyRules::list(reply);
    keys_ = std::move(list.items);
    max_ = list.max;
    updateList();
  } catch (...) {
    if (self && ticket == loadTicket_) setError(AppModel::words(std::current_exception()));
  }
}

// Sends the name typed in the open rename field. The field closes before the request, and a name
// of spaces and tabs alone sends nothing, so the old name simply shows again.
QCoro::Task<void> ApiKeysSheet::rename() {
  // Return pressed again after the first has closed the rename finds nothing to do.
  if (!renaming_) co_return;
  // Both values are copied out before the reset empties renaming_.
  const QString keyId = renaming_->first;
  const QString typed = renaming_->second;
  renaming_.reset();
  updateList();
  QString name = typed;
  while (!name.isEmpty() && (name.front() == u' ' || name.front() == u'\t')) name.remove(0, 1);
  while (!name.isEmpty() && (name.back() == u' ' || name.back() == u'\t')) name.chop(1);
  if (name.isEmpty()) co_return;
  nlohmann::json body = nlohmann::json::object();
  body["name"] = name.toStdString();
  co_await change(QStringLiteral("PUT"), keyId, body);
}

// Revoking takes two presses on the same key. The first only arms it, and arming another key
// disarms it: presses on A, B and B revoke B alone.
void ApiKeysSheet::pressRevoke(const QString& keyId) {
  if (revoking_ != keyId) {
    revoking_ = keyId;
    updateList();
    return;
  }
  revoking_.reset();
  updateList();
  detach(change(QStringLiteral("DELETE"), keyId, std::nullopt));
}

// Sends one change to a key and reloads the list. The arguments are taken by value because callers
// detach this and return while it still waits.
QCoro::Task<void> ApiKeysSheet::change(QString method, QString keyId, std::optional<nlohmann::json> body) {
  QPointer<ApiKeysSheet> self(this);
  setError(std::nullopt);
  setBusy(true);
  try {
    const std::shared_ptr<KestrovaClient> client = model_ ? model_->account().client() : nullptr;
    if (!client) throw ServerError::network(L(QStringLiteral("로그인한 뒤 쓸 수 있습니다.")));
    co_await client->call(method, QStringLiteral("/apikeys/") + esc(std::optional<QString>(keyId)), std::move(body));
    // A revoked key's one-time box goes: its secret no longer opens anything.
    if (self && method == QLatin1String("DELETE") && self->made_ && self->made_->keyId == keyId) {
      self->made_.reset();
      self->updateMade();
    }
    // The list is read again rather than patched, so it shows what the server now holds. A failed
    // change skips this and keeps the rows as they were.
    if (self) co_await load();
  } catch (...) {
    if (self) setError(AppModel::words(std::current_exception()));
  }
  // Runs after success and failure alike, to balance the setBusy(true) above.
  if (self) setBusy(false);
}

// An empty optional clears the error, as change() and make() do before they start.
void ApiKeysSheet::setError(std::optional<QString> error) {
  error_ = std::move(error);
  foot_->setError(error_);
}

void ApiKeysSheet::setBusy(bool on) {
  // A count, not a flag, as requests can overlap: two of them take it to 2, and the spinner hides
  // only when both have ended. The lower bound keeps an extra call from making it negative.
  busy_ = std::max(0, busy_ + (on ? 1 : -1));
  spinner_->setVisible(busy_ > 0);
  // The create button's text and state depend on the count.
  updateDraft();
}

// Rebuilds the summary and every row from the members. Call it after a change to keys_, max_,
// drafting_, renaming_ or revoking_.
void ApiKeysSheet::updateList() {
  band_->setSummary(L(QStringLiteral("쓰는 키 {0} / {1} · 명령줄(kestrova) · MCP · 다른 프로그램이 이 계정으로 쓰는 열쇠"),
                      qint64(live()), qint64(max_)));
  keysCard_->setCount(int(keys_.size()));
  add_->setVisible(!drafting_);
  // Only live keys count towards the limit, while the card's number counts every record: with 20
  // records, 3 of them revoked, and a limit of 20, the card says 20 but 17 < 20 still allows a new
  // key.
  add_->setEnabled(live() < max_);
  auto* layout = static_cast<QVBoxLayout*>(list_->layout());
  SheetParts::clear(layout);
  if (keys_.empty()) {
    layout->addWidget(SheetParts::emptyLine(L(QStringLiteral("아직 키가 없습니다. 「새 API 키」로 만드세요.")),
                                            QStringLiteral("apikeys.empty"), 24));
    return;
  }
  bool first = true;
  for (const auto& key : keys_) {
    // Rules stand between rows only, so three keys get two.
    if (!first) layout->addWidget(SheetParts::insetRule(58));
    first = false;
    layout->addWidget(row(key));
  }
}

QWidget* ApiKeysSheet::row(const nlohmann::json& key) {
  const ApiKeyRules::KeyTexts t = ApiKeyRules::texts(key);
  const QString keyId = looseText(key, "keyId").value_or(QString());
  const QString name = looseText(key, "name").value_or(QString());
  auto* w = new QWidget;
  w->setObjectName(QStringLiteral("apikeys.row.") + keyId);
  auto* row = new QHBoxLayout(w);
  row->setContentsMargins(14, 10, 14, 10);
  row->setSpacing(12);
  row->addWidget(new SheetParts::SymbolDisc(QStringLiteral("key.horizontal.fill"), t.active ? teal : Look::secondary(this), 13, 0.14));

  auto* details = new QVBoxLayout;
  details->setSpacing(3);
  // While a key is being renamed, a field takes the place of its name and pill. Its text comes
  // from renaming_, so a reload in the middle of typing keeps what was typed.
  if (renaming_ && renaming_->first == keyId) {
    auto* field = new QLineEdit(renaming_->second);
    field->setObjectName(QStringLiteral("apikeys.rename"));
    field->setPlaceholderText(L(QStringLiteral("이름")));
    field->setFixedWidth(220);
    // textEdited reports only the user's typing, which is stored at each stroke for rename() and
    // for the next rebuild.
    connect(field, &QLineEdit::textEdited, this, [this, keyId](const QString& typed) { renaming_ = {keyId, typed}; });
    connect(field, &QLineEdit::returnPressed, this, [this] { detach(rename()); });
    details->addWidget(field);
    // The row joins the list only after this method returns, so the focus is asked for later
    // through the event loop. If the field is deleted before then, Qt drops the call.
    QMetaObject::invokeMethod(field, qOverload<>(&QWidget::setFocus), Qt::QueuedConnection);
  } else {
    auto* head = new QWidget;
    auto* line = new QHBoxLayout(head);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    auto* title = new QLabel(name);
    title->setObjectName(QStringLiteral("apikeys.name.") + keyId);
    title->setFont(Look::font(Look::Text::body, QFont::DemiBold));
    line->addWidget(title);
    line->addWidget(new Pill(t.pill, t.active ? green : Look::secondary(this)));
    line->addStretch(1);
    head->setToolTip(L(QStringLiteral("키 ID {0} · 만든 때 {1}"), keyId,
                       stamp(looseText(key, "createdOn"))));
    details->addWidget(head);
  }
  // The three texts are filled in by one arg() call, so a "%1" inside one of them is not taken for
  // a placeholder.
  auto* second = new QLabel(QStringLiteral("%1 · %2 · %3").arg(t.scope, t.projects, t.expiry));
  second->setObjectName(QStringLiteral("apikeys.detail.") + keyId);
  second->setFont(Look::font(Look::Text::callout));
  second->setForegroundRole(QPalette::PlaceholderText);
  details->addWidget(second);
  row->addLayout(details, 1);
  row->addSpacing(12);

  auto* use = new QWidget;
  use->setFixedWidth(110);
  auto* useColumn = new QVBoxLayout(use);
  useColumn->setContentsMargins(0, 0, 0, 0);
  useColumn->setSpacing(1);
  // A key without this field has not been used yet: it gets the fallback text and no tooltip.
  const auto lastUsed = looseText(key, "lastUsedOn");
  auto* when = new QLabel(lastUsed ? ago(lastUsed) : L(QStringLiteral("아직 없음")));
  when->setObjectName(QStringLiteral("apikeys.used.") + keyId);
  when->setFont(Look::font(Look::Text::callout));
  auto* where = new QLabel(looseText(key, "lastUsedIp").value_or(L(QStringLiteral("마지막 사용"))));
  where->setFont(Look::font(Look::Text::caption));
  where->setForegroundRole(QPalette::PlaceholderText);
  useColumn->addWidget(when);
  useColumn->addWidget(where);
  use->setToolTip(lastUsed ? stamp(lastUsed) : QString());
  row->addWidget(use);

  // Added with a fixed width even for a revoked key, which has no buttons, so that the columns
  // line up from row to row.
  auto* actions = new QWidget;
  actions->setFixedWidth(120);
  auto* buttons = new QHBoxLayout(actions);
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->setSpacing(6);
  buttons->addStretch(1);
  // The test is for revoked, not for active: a key that is inactive for another reason can still
  // be renamed and revoked.
  if (!t.revoked) {
    auto* renameButton = new QPushButton(L(QStringLiteral("이름")));
    renameButton->setObjectName(QStringLiteral("apikeys.rename.") + keyId);
    renameButton->setAutoDefault(false);
    // Only one rename is open at a time; starting one here drops unsent text of another key.
    connect(renameButton, &QPushButton::clicked, this, [this, keyId, name] {
      renaming_ = {keyId, name};
      updateList();
    });
    // Read only when the row is built, which is why pressRevoke() rebuilds the list after arming a
    // key.
    const bool armed = revoking_ == keyId;
    auto* revokeButton = new QPushButton(armed ? L(QStringLiteral("정말 폐기")) : L(QStringLiteral("폐기")));
    revokeButton->setObjectName(QStringLiteral("apikeys.revoke.") + keyId);
    revokeButton->setAutoDefault(false);
    if (armed) revokeButton->setStyleSheet(QStringLiteral("QPushButton { color: #FF3B30; }"));
    connect(revokeButton, &QPushButton::clicked, this, [this, keyId] { pressRevoke(keyId); });
    buttons->addWidget(renameButton);
    buttons->addWidget(revokeButton);
  }
  row->addWidget(actions);
  SheetParts::dim(w, t.active ? 1.0 : 0.6);
  return w;
}
