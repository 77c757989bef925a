/*
 * Shows a member the AI providers an administrator has granted and lets them add, edit and delete
 * their own. refresh draws both cards from granted_ and mine_, and load is what fills these two
 * from the server. save and remove send their change and then await load, so the rows come from
 * the server's records and not from a local edit. Failures are put into words at the foot, and
 * busy_ spans a change together with the reload after it.
 */
#include "Account/MyAiSheet.h"

#include "Account/AccountState.h"
#include "Account/ProviderForm.h"
#include "Views/QueryEscape.h"
#include "Views/SheetParts.h"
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

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Gives an empty string for a missing key or another type, so an incomplete record still makes a
// row.
QString textIn(const nlohmann::json& o, const char* key) {
  const auto it = o.is_object() ? o.find(key) : o.end();
  return it != o.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// Entries that are not objects are left out one by one: [{…}, 5, null] gives one record. A missing
// key or a value that is no array gives an empty list.
std::vector<nlohmann::json> objectsIn(const nlohmann::json& data, const char* key) {
  std::vector<nlohmann::json> out;
  const auto it = data.is_object() ? data.find(key) : data.end();
  if (it == data.end() || !it->is_array()) return out;
  for (const auto& o : *it)
    if (o.is_object()) out.push_back(o);
  return out;
}

const QColor purple(0xAF, 0x52, 0xDE);
const QColor green(0x34, 0xC7, 0x59);
const QColor orange(0xFF, 0x95, 0x00);

QWidget* emptyLine(const QString& text) {
  auto* l = new QLabel(text);
  l->setObjectName(QStringLiteral("myAi.empty"));
  l->setAlignment(Qt::AlignCenter);
  l->setWordWrap(true);
  l->setForegroundRole(QPalette::PlaceholderText);
  l->setContentsMargins(0, 20, 0, 20);
  return l;
}

} // namespace

MyAiSheet::MyAiSheet(AppModel& model, QWidget* parent) : QDialog(parent), model_(&model) {
  setObjectName(QStringLiteral("myAi.sheet"));
  setWindowTitle(L(QStringLiteral("내 AI 설정")));
  setFixedSize(680, 580);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  band_ = new SheetBand(symbol(QStringLiteral("sparkles")), BandTone::purple(), L(QStringLiteral("내 AI 설정")), QString(), nullptr);
  root->addWidget(band_);
  root->addWidget(Look::divider());

  QVBoxLayout* column = SheetParts::scrolledColumn(root);

  auto* grantedBox = new QWidget;
  grantedList_ = new QVBoxLayout(grantedBox);
  grantedList_->setContentsMargins(0, 0, 0, 0);
  grantedList_->setSpacing(0);
  grantedCard_ = new Card(L(QStringLiteral("관리자가 허락한 AI")), 0, false, nullptr, grantedBox);
  grantedCard_->setObjectName(QStringLiteral("myAi.granted"));
  SheetParts::fullWidth(grantedCard_, grantedBox);
  column->addWidget(grantedCard_);

  // An empty place between the two cards: openForm fills it and closeForm clears it, without
  // touching either list.
  formSlot_ = new QVBoxLayout;
  formSlot_->setContentsMargins(0, 0, 0, 0);
  column->addLayout(formSlot_);

  add_ = new QPushButton(symbol(QStringLiteral("plus")), L(QStringLiteral("내 AI")));
  add_->setObjectName(QStringLiteral("ai.mine.add"));
  add_->setAutoDefault(false);
  // An empty draft starts a new provider; the edit button of a row passes one filled from its
  // record instead.
  connect(add_, &QPushButton::clicked, this, [this] { openForm(ProviderDraft{}); });
  auto* mineBox = new QWidget;
  mineList_ = new QVBoxLayout(mineBox);
  mineList_->setContentsMargins(0, 0, 0, 0);
  mineList_->setSpacing(0);
  mineCard_ = new Card(L(QStringLiteral("내가 등록한 AI")), 0, false, add_, mineBox);
  mineCard_->setObjectName(QStringLiteral("myAi.mine"));
  SheetParts::fullWidth(mineCard_, mineBox);
  column->addWidget(mineCard_);

  auto* note = new QLabel(L(QStringLiteral("API 키는 서버에 암호화해 두고 다시 보여 주지 않습니다. Claude ID 페더레이션은 키 없이 Kestrova 서버가 서명한 짧은 신원 토큰으로 씁니다.")));
  note->setWordWrap(true);
  note->setFont(Look::font(Look::Text::callout));
  note->setForegroundRole(QPalette::PlaceholderText);
  column->addWidget(note);
  column->addStretch(1);
  root->addWidget(Look::divider());
  foot_ = SheetParts::closeFoot(this, QStringLiteral("myAi.close"));
  root->addWidget(foot_);
  refresh();
  // This comes last because, signed out, load fails before it first suspends and writes to foot_
  // while the constructor is still running. The refresh before it shows the empty lists in the
  // meantime.
  detach(load());
}

// The one way to change the error, so that error_ and the foot agree; nullopt clears both.
void MyAiSheet::setError(std::optional<QString> error) {
  error_ = std::move(error);
  foot_->setError(error_);
}

// Throws instead of returning null, so it has to be called inside the try block whose handler
// shows the error, as load, save and remove do. The shared pointer they keep holds the client for
// the length of the call.
std::shared_ptr<KestrovaClient> MyAiSheet::client() const {
  auto c = model_ ? model_->account().client() : nullptr;
  // Signed out: the request fails at once, nothing is sent.
  if (!c) throw ServerError::network(L(QStringLiteral("로그인한 뒤 쓸 수 있습니다.")));
  return c;
}

// Catches its own failures, so save and remove can await it and still reach the end of their busy
// state. When the request fails, the lists from the last load stay on screen beside the error.
QCoro::Task<void> MyAiSheet::load() {
  QPointer<MyAiSheet> self(this);
  try {
    const auto c = client();
    const nlohmann::json data = co_await c->call(QStringLiteral("GET"), QStringLiteral("/ai/providers"));
    // The sheet may have been closed during the request; no member may be touched before this
    // check.
    if (!self) co_return;
    granted_ = objectsIn(data, "granted");
    mine_ = objectsIn(data, "mine");
  } catch (...) {
    if (self) setError(AppModel::words(std::current_exception()));
  }
  if (self) refresh();
}

// Draws one record for either card. With own false it leaves out the key pill and the buttons, and
// a fixed sentence takes the place of the address.
QWidget* MyAiSheet::row(const nlohmann::json& record, bool own) {
  auto* w = new QWidget;
  w->setObjectName(own ? QStringLiteral("myAi.row.mine") : QStringLiteral("myAi.row.granted"));
  auto* r = new QHBoxLayout(w);
  r->setContentsMargins(14, 10, 14, 10);
  r->setSpacing(12);
  auto* icon = new SheetParts::SymbolDisc(QStringLiteral("sparkles"), purple, 14, 0.13);
  r->addWidget(icon);
  auto* text = new QVBoxLayout;
  text->setSpacing(3);
  auto* titleLine = new QHBoxLayout;
  titleLine->setSpacing(6);
  auto* title = new QLabel(textIn(record, "name"));
  title->setTextFormat(Qt::PlainText);
  title->setFont(Look::font(Look::Text::body, QFont::DemiBold));
  titleLine->addWidget(title);
  titleLine->addWidget(new Pill(textIn(record, "model"), purple));
  // Granted rows show no key: the address and the key stay on the server.
  const bool federated = own && record.is_object() && record.contains("federation") && record["federation"].is_object();
  // The type is checked before get<bool>, which throws on anything but a boolean. An absent or odd
  // hasKey counts as no key.
  const bool hasKey = record.is_object() && record.contains("hasKey") && record["hasKey"].is_boolean() && record["hasKey"].get<bool>();
  // Federation goes first: such a provider works without a key, so even with hasKey false it must
  // not be marked as lacking one.
  if (federated)
    titleLine->addWidget(new Pill(L(QStringLiteral("ID 페더레이션")), green, symbol(QStringLiteral("person.badge.key.fill"))));
  else if (own && hasKey)
    titleLine->addWidget(new Pill(L(QStringLiteral("키 있음")), green, symbol(QStringLiteral("key.fill"))));
  else if (own)
    titleLine->addWidget(new Pill(L(QStringLiteral("키 없음")), orange, symbol(QStringLiteral("key"))));
  titleLine->addStretch(1);
  text->addLayout(titleLine);
  QString sub = own ? textIn(record, "baseUrl") : L(QStringLiteral("관리자가 등록 · 주소와 키는 서버에만"));
  if (own && record.is_object() && record.contains("subject") && record["subject"].is_string())
    sub += QStringLiteral(" · ") + L(QStringLiteral("주체")) + QLatin1Char(' ') + textIn(record, "subject");
  auto* second = new QLabel(sub);
  second->setObjectName(QStringLiteral("myAi.row.sub"));
  second->setTextFormat(Qt::PlainText);
  second->setFont(Look::font(Look::Text::callout));
  second->setForegroundRole(QPalette::PlaceholderText);
  second->setMinimumWidth(0);
  // The sheet has a fixed width and this line does not wrap. Ignoring the size hint lets a long
  // address be cut off at the end of the row instead of widening it.
  second->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  text->addWidget(second);
  r->addLayout(text, 1);
  const QString id = textIn(record, "providerId");
  // A record without an id can be neither edited nor deleted.
  if (own && !id.isEmpty()) {
    auto* edit = new QPushButton(L(QStringLiteral("고치기")));
    edit->setObjectName(QStringLiteral("myAi.edit"));
    edit->setAutoDefault(false);
    // The lambda holds a copy of the record, since mine_ is replaced by the next load.
    connect(edit, &QPushButton::clicked, this, [this, record] { openForm(ProviderDraft::fromRecord(record)); });
    r->addWidget(edit);
    // A second press deletes: the provider and its key go for good.
    const bool armed = deleting_ == id;
    auto* del = new QPushButton(armed ? L(QStringLiteral("정말 삭제")) : L(QStringLiteral("삭제")));
    del->setObjectName(QStringLiteral("myAi.delete"));
    del->setAutoDefault(false);
    if (armed) del->setStyleSheet(QStringLiteral("QPushButton { color: white; background: #e0383e; border-radius: 5px; padding: 2px 8px; }"));
    connect(del, &QPushButton::clicked, this, [this, id] {
      if (deleting_ != id) {
        deleting_ = id;
        // The rebuilt row carries the confirming label and colour; nothing has been sent yet.
        refresh();
        return;
      }
      // Disarmed before the request goes out, so that after a failure deleting takes two presses
      // again. remove receives its own copy of the id and does not depend on this row, which a
      // refresh replaces.
      deleting_.reset();
      detach(remove(id));
    });
    r->addWidget(del);
  }
  return w;
}

// Rebuilds both cards in full from granted_, mine_ and deleting_, so it has to follow each change
// to them. The form is not among what it clears, and typed text survives a reload.
void MyAiSheet::refresh() {
  band_->setSummary(L(QStringLiteral("관리자가 허락한 AI {0} · 내가 등록한 AI {1}"), int(granted_.size()), int(mine_.size())));
  grantedCard_->setCount(int(granted_.size()));
  mineCard_->setCount(int(mine_.size()));
  for (QVBoxLayout* list : {grantedList_, mineList_}) SheetParts::clear(list);
  if (granted_.empty()) grantedList_->addWidget(emptyLine(L(QStringLiteral("아직 없습니다. 회사 AI 를 쓰려면 관리자에게 부탁하세요."))));
  for (const auto& g : granted_) {
    // The loop variable is a reference, so comparing addresses finds the first record. A rule goes
    // before each of the others: three records get two rules.
    if (&g != &granted_.front()) grantedList_->addWidget(SheetParts::insetRule(58));
    grantedList_->addWidget(row(g, false));
  }
  if (mine_.empty())
    mineList_->addWidget(emptyLine(L(QStringLiteral("내 계정으로 쓰는 AI(Claude · Ollama · OpenAI 호환)를 등록할 수 있습니다."))));
  for (const auto& m : mine_) {
    if (&m != &mine_.front()) mineList_->addWidget(SheetParts::insetRule(58));
    mineList_->addWidget(row(m, true));
  }
}

void MyAiSheet::openForm(ProviderDraft draft) {
  // Clearing first keeps it to one form at a time, whether it was opened by the add button or by a
  // row.
  SheetParts::clear(formSlot_);
  auto* view = new ProviderForm(std::move(draft), false, model_.data(), [this](ProviderDraft edited) { detach(save(std::move(edited))); },
                                [this] { closeForm(); });
  view->setObjectName(QStringLiteral("myAi.form"));
  // A form can be opened while a deletion or a reload is still running, and then has to start out
  // busy.
  view->setBusy(busy_);
  form_ = view;
  // The presence of a providerId tells editing from adding, here in the title and in save in the
  // choice of request.
  auto* card = new Card(view->draft().providerId ? L(QStringLiteral("내 AI 고치기")) : L(QStringLiteral("새 내 AI")), std::nullopt,
                        false, nullptr, view);
  SheetParts::fullWidth(card, view);
  formSlot_->addWidget(card);
  add_->hide();
}

void MyAiSheet::closeForm() {
  SheetParts::clear(formSlot_);
  add_->show();
}

void MyAiSheet::setBusy(bool busy) {
  busy_ = busy;
  // There may be no form: a deletion needs none, and save closes its form before the busy state
  // ends. busy_ keeps the state for a form opened in between.
  if (form_) form_->setBusy(busy);
}

// The draft is taken by value, so it lives in the coroutine and does not depend on the form, which
// may be gone before the call returns.
QCoro::Task<void> MyAiSheet::save(ProviderDraft draft) {
  QPointer<MyAiSheet> self(this);
  nlohmann::json body = draft.body();
  // The member's form has no switch for it: an own provider is saved enabled.
  body["enabled"] = true;
  // With an id the existing record is replaced through PUT on its own path; without one, POST to
  // the collection makes a new provider.
  const QString path = draft.providerId ? QStringLiteral("/ai/providers/") + esc(draft.providerId) : QStringLiteral("/ai/providers");
  const QString method = draft.providerId ? QStringLiteral("PUT") : QStringLiteral("POST");
  // The error of an earlier attempt is cleared first, so whatever the foot shows afterwards
  // belongs to this one.
  setError(std::nullopt);
  setBusy(true);
  try {
    const auto c = client();
    co_await c->call(method, path, std::move(body));
  } catch (...) {
    // The form stays open with what the member typed.
    if (!self) co_return;
    setBusy(false);
    setError(AppModel::words(std::current_exception()));
    co_return;
  }
  if (!self) co_return;
  // The change is stored by now, so the form closes before the reload. Should the reload fail, its
  // error shows at the foot, and the form is not left open for saving the same thing twice.
  closeForm();
  co_await load();
  // The reload was a second wait, during which the sheet may have been closed, hence another check
  // of self.
  if (self) setBusy(false);
}

QCoro::Task<void> MyAiSheet::remove(QString id) {
  QPointer<MyAiSheet> self(this);
  setError(std::nullopt);
  setBusy(true);
  try {
    const auto c = client();
    co_await c->call(QStringLiteral("DELETE"), QStringLiteral("/ai/providers/") + esc(std::optional(id)));
  } catch (...) {
    if (!self) co_return;
    setBusy(false);
    setError(AppModel::words(std::current_exception()));
    // The press has already reset deleting_, but the old row still shows the confirming button;
    // redrawing brings back the plain one. On success load does the redrawing.
    refresh();
    co_return;
  }
  if (!self) co_return;
  // The row goes only when the reloaded list no longer holds it; nothing is taken out of mine_
  // here.
  co_await load();
  if (self) setBusy(false);
}
