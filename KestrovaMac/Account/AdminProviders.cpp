/*
 * Builds the sheet's AI tab: one row per registered provider, with buttons to edit or delete it
 * and to choose the members who may use it. updateProviders() redraws the rows from providers_,
 * and each row's buttons lead to openForm(), openPicker(), grant() or a delete request. Saving,
 * deleting and granting go through perform(), which reloads the lists after success, so rows are
 * not patched in place. granted() and grant() share grants_, so quick clicks build on the newest
 * member set rather than on the list on screen.
 */
#include "Account/AdminSheet.h"

#include "Account/AdminRules.h"
#include "Views/SheetParts.h"
#include "Account/MemberPicker.h"
#include "Account/ProviderForm.h"
#include "Views/QueryEscape.h"
#include "Views/Card.h"
#include "Views/Detach.h"
#include "Views/FlowLayout.h"
#include "Views/Glyph.h"
#include "Views/GlyphLabel.h"
#include "Views/Initial.h"
#include "Views/Look.h"
#include "Views/Pill.h"
#include "Window/AppModel.h"

#include "KestrovaServer/Words.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor purple(0xAF, 0x52, 0xDE);
const QColor green(0x34, 0xC7, 0x59);
const QColor orange(0xFF, 0x95, 0x00);

// A missing key, a value that is not an array or a record that is not an object gives an empty
// list, and elements that are not strings are dropped, so callers need no checks of their own.
QStringList strings(const nlohmann::json& record, const char* key) {
  QStringList out;
  if (!record.is_object() || !record.contains(key) || !record[key].is_array()) return out;
  for (const auto& v : record[key])
    if (v.is_string()) out.append(QString::fromStdString(v.get<std::string>()));
  return out;
}

// A granted member: avatar, login and a remove button on a faint capsule.
class Chip : public QWidget {
public:
  using QWidget::QWidget;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The 1 wide pen is centred on the path, so the half pixel inset keeps the whole stroke inside
    // the widget. A chip 24 high gives a rectangle 23 high and a corner radius of 11.5, which
    // makes the ends full half circles.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(Look::primary(this, 0.1), 1));
    p.setBrush(Look::primary(this, 0.07));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
  }
};

} // namespace

// Lays out the form slot above the providers card and the note below it. The members set here,
// formSlot_, addProvider_, providerRows_ and providersCard_, must exist before updateProviders(),
// openForm() or closeForm() runs.
QWidget* AdminSheet::aiTab() {
  auto* tab = new QWidget;
  auto* column = new QVBoxLayout(tab);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(18);
  // Stays empty until openForm() puts a card in it, and closeForm() empties it again.
  formSlot_ = new QVBoxLayout;
  formSlot_->setContentsMargins(0, 0, 0, 0);
  column->addLayout(formSlot_);
  addProvider_ = new QPushButton(symbol(QStringLiteral("plus")), L(QStringLiteral("AI 제공자")));
  addProvider_->setObjectName(QStringLiteral("admin.ai.add"));
  // Push buttons in a QDialog are auto-default, so without this Enter could press one of them. The
  // row buttons below switch it off for the same reason.
  addProvider_->setAutoDefault(false);
  // An empty draft has no providerId, which later makes saveProvider() create a provider instead
  // of changing one.
  connect(addProvider_, &QPushButton::clicked, this, [this] { openForm(ProviderDraft{}); });
  auto* rows = new QWidget;
  providerRows_ = new QVBoxLayout(rows);
  providerRows_->setContentsMargins(0, 0, 0, 0);
  providerRows_->setSpacing(0);
  providersCard_ = new Card(L(QStringLiteral("AI 제공자")), 0, false, addProvider_, rows);
  providersCard_->setObjectName(QStringLiteral("admin.ai.providers"));
  SheetParts::fullWidth(providersCard_, rows);
  column->addWidget(providersCard_);
  auto* note = new QLabel(L(QStringLiteral("API 키는 서버에 암호화해 두고 다시 보여 주지 않습니다. 회원에게는 이름과 모델만 보입니다.")));
  note->setWordWrap(true);
  note->setFont(Look::font(Look::Text::callout));
  note->setForegroundRole(QPalette::PlaceholderText);
  column->addWidget(note);
  column->addStretch(1);
  // Comes last because it fills the card and rows made above; before the first load it shows the
  // empty line.
  updateProviders();
  return tab;
}

// Rebuilds every row from providers_. The old row widgets go away, so the click handlers keep
// copies of what they need and hold no references into providers_.
void AdminSheet::updateProviders() {
  providersCard_->setCount(int(providers_.size()));
  SheetParts::clear(providerRows_);
  if (providers_.empty())
    providerRows_->addWidget(SheetParts::emptyLine(L(QStringLiteral("아직 없습니다. 회사에서 쓰는 AI 를 등록하고 쓸 회원을 고르세요.")),
                                                   QStringLiteral("admin.ai.none"), 28));
  // Dividers go between rows only: three providers get two.
  bool first = true;
  for (const auto& provider : providers_) {
    if (!first) providerRows_->addWidget(Look::divider());
    first = false;
    providerRows_->addWidget(providerRow(provider));
  }
}

// Reads the record leniently: a missing text becomes an empty string and the row is still built.
// The row keeps the provider's id for its requests, while the name serves for display and object
// names.
QWidget* AdminSheet::providerRow(const nlohmann::json& provider) {
  const QString id = looseText(provider, "providerId").value_or(QString());
  const QString name = looseText(provider, "name").value_or(QString());
  // The is_object() test must come first, since value() throws on anything else. A missing flag
  // yields null, which is not a boolean, so a provider without "enabled" reads as off, and the
  // indexing afterwards happens only when the key exists.
  const bool enabled = provider.is_object() && provider.value("enabled", nlohmann::json()).is_boolean() &&
                       provider["enabled"].get<bool>();
  const bool federation = provider.is_object() && provider.contains("federation") && provider["federation"].is_object();
  const bool hasKey = provider.is_object() && provider.value("hasKey", nlohmann::json()).is_boolean() &&
                      provider["hasKey"].get<bool>();
  const QStringList memberIds = strings(provider, "memberIds");

  auto* w = new QWidget;
  w->setObjectName(QStringLiteral("admin.ai.row.") + name);
  auto* column = new QVBoxLayout(w);
  column->setContentsMargins(14, 14, 14, 14);
  column->setSpacing(10);
  auto* head = new QHBoxLayout;
  head->setSpacing(12);
  head->addWidget(new SheetParts::SymbolDisc(QStringLiteral("sparkles"), purple, 15, 0.13), 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(3);
  auto* titleLine = new QHBoxLayout;
  titleLine->setSpacing(6);
  auto* title = new QLabel(name);
  title->setFont(Look::font(Look::Text::body, QFont::DemiBold));
  titleLine->addWidget(title);
  titleLine->addWidget(new Pill(looseText(provider, "model").value_or(QString()), purple));
  // Federation is tested before the key, so a provider that has both shows just the federation
  // pill.
  if (federation)
    titleLine->addWidget(new Pill(L(QStringLiteral("ID 페더레이션")), green, symbol(QStringLiteral("person.badge.key.fill"))));
  else if (hasKey)
    titleLine->addWidget(new Pill(L(QStringLiteral("키 있음")), green, symbol(QStringLiteral("key.fill"))));
  else
    titleLine->addWidget(new Pill(L(QStringLiteral("키 없음")), orange, symbol(QStringLiteral("key"))));
  if (!enabled) titleLine->addWidget(new Pill(L(QStringLiteral("꺼짐")), Look::secondary(this)));
  titleLine->addStretch(1);
  texts->addLayout(titleLine);
  auto* address = new QLabel(looseText(provider, "baseUrl").value_or(QString()));
  address->setFont(Look::font(Look::Text::callout));
  address->setForegroundRole(QPalette::PlaceholderText);
  texts->addWidget(address);
  head->addLayout(texts, 1);
  auto* change = new QPushButton(L(QStringLiteral("고치기")));
  change->setObjectName(QStringLiteral("admin.ai.edit.") + name);
  change->setAutoDefault(false);
  // Captures a copy of the record: a reload replaces providers_, and a reference into it would
  // dangle by the time of the click.
  connect(change, &QPushButton::clicked, this, [this, provider] { openForm(ProviderDraft::fromRecord(provider)); });
  head->addWidget(change, 0, Qt::AlignTop);
  auto* remove = new QPushButton(L(QStringLiteral("삭제")));
  remove->setObjectName(QStringLiteral("admin.ai.delete.") + name);
  remove->setAutoDefault(false);
  const QString segment = esc(std::optional<QString>(id));
  // The id is escaped once into segment, and the action holds its own copy, so the request does
  // not depend on this row surviving the reload.
  connect(remove, &QPushButton::clicked, this, [this, segment] {
    detach(perform([segment](KestrovaClient& client) -> QCoro::Task<void> {
      co_await client.call(QStringLiteral("DELETE"), QStringLiteral("/admin/ai/providers/") + segment);
    }));
  });
  head->addWidget(remove, 0, Qt::AlignTop);
  column->addLayout(head);

  auto* members = new QVBoxLayout;
  members->setContentsMargins(44, 0, 0, 0);
  members->setSpacing(6);
  // The caption counts memberIds, whereas the chips below are drawn from "members", the array that
  // carries names and logins.
  auto* caption = new QLabel(memberIds.isEmpty() ? L(QStringLiteral("쓸 수 있는 회원 — 아직 없음"))
                                                 : L(QStringLiteral("쓸 수 있는 회원 {0}"), qint64(memberIds.size())));
  caption->setFont(Look::font(Look::Text::caption));
  caption->setForegroundRole(QPalette::PlaceholderText);
  members->addWidget(caption);
  auto* chips = new QWidget;
  auto* flow = new FlowLayout(6, chips);
  flow->setContentsMargins(0, 0, 0, 0);
  if (provider.is_object() && provider.contains("members") && provider["members"].is_array()) {
    for (const auto& member : provider["members"]) {
      const QString memberId = looseText(member, "memberId").value_or(QString());
      const QString login = looseText(member, "loginId").value_or(QString());
      const QString memberName = looseText(member, "name").value_or(QString());
      auto* chip = new Chip;
      chip->setObjectName(QStringLiteral("admin.ai.chip.") + login);
      auto* line = new QHBoxLayout(chip);
      line->setContentsMargins(3, 3, 8, 3);
      line->setSpacing(5);
      // A member without a name gets the initial of the login instead.
      line->addWidget(new Initial(memberName.isEmpty() ? login : memberName, memberId, 18));
      auto* loginLabel = new QLabel(login);
      loginLabel->setFont(Look::font(Look::Text::callout));
      line->addWidget(loginLabel);
      auto* out = new GlyphButton(Glyph::cross, 10, QPalette::PlaceholderText);
      out->setObjectName(QStringLiteral("admin.ai.remove.") + login);
      out->setToolTip(L(QStringLiteral("빼기")));
      // The set is read at the click, not when the row is built. With a, b and c granted, removing
      // a asks for [b, c]; removing b before the reload then asks for [c] and does not bring a
      // back.
      connect(out, &QToolButton::clicked, this, [this, id, memberId] {
        QStringList rest = granted(id);
        rest.removeAll(memberId);
        detach(grant(id, rest));
      });
      line->addWidget(out);
      // A status other than ACTIVE, or none at all, shows the chip at half strength.
      SheetParts::dim(chip, looseText(member, "status") == QStringLiteral("ACTIVE") ? 1.0 : 0.5);
      flow->addWidget(chip);
    }
  }
  auto* add = new QPushButton(symbol(QStringLiteral("plus")), L(QStringLiteral("회원 추가")));
  add->setObjectName(QStringLiteral("admin.ai.grant.") + name);
  add->setAutoDefault(false);
  // A snapshot from when the row was built, used to leave granted members out of the picker. It
  // may be old by the time one is picked, so openPicker() checks for duplicates again.
  const QSet<QString> exclude(memberIds.begin(), memberIds.end());
  // The button passes itself as the anchor the popup opens under.
  connect(add, &QPushButton::clicked, this, [this, id, exclude, add] { openPicker(id, exclude, add); });
  flow->addWidget(add);
  members->addWidget(chips);
  column->addLayout(members);
  SheetParts::dim(w, enabled ? 1.0 : 0.7);
  return w;
}

void AdminSheet::openForm(ProviderDraft draft) {
  // A new form each time: edits of a form opened before are dropped.
  SheetParts::clear(formSlot_);
  // Keeps a copy before the draft is moved into the view; the card title below has to read form_,
  // because draft is no longer usable by then.
  form_ = draft;
  auto* view = new ProviderForm(std::move(draft), true, model_.data(), [this](ProviderDraft edited) { detach(saveProvider(std::move(edited))); },
                                [this] { closeForm(); });
  // setBusy() reaches the form only when the busy count changes, so a form opened during a running
  // request must be told the current state here.
  view->setBusy(busy());
  formView_ = view;
  auto* card = new Card(form_->providerId ? L(QStringLiteral("AI 제공자 고치기")) : L(QStringLiteral("새 AI 제공자")),
                        std::nullopt, false, nullptr, view);
  SheetParts::fullWidth(card, view);
  formSlot_->addWidget(card);
  // Hidden while a form is open; closeForm() shows it again.
  addProvider_->hide();
}

// Runs on cancel and also from inside the action of saveProvider(). In the second case perform()
// still calls setBusy(false) later, and finds formView_ empty and skips it.
void AdminSheet::closeForm() {
  form_.reset();
  formView_.clear();
  SheetParts::clear(formSlot_);
  addProvider_->show();
}

// A draft with a providerId is sent as PUT to that provider's path, one without as POST to the
// collection. Method, path and body are worked out first and captured by value, so the request
// needs neither the draft nor the form. A call that throws skips closeForm(), and perform() shows
// the error.
QCoro::Task<void> AdminSheet::saveProvider(ProviderDraft draft) {
  QPointer<AdminSheet> self(this);
  const nlohmann::json body = draft.body();
  const QString path = draft.providerId ? QStringLiteral("/admin/ai/providers/") + esc(draft.providerId)
                                        : QStringLiteral("/admin/ai/providers");
  const QString method = draft.providerId ? QStringLiteral("PUT") : QStringLiteral("POST");
  // Made before the await: a capturing lambda made inside one is destroyed twice by this compiler.
  Action action = [self, method, path, body](KestrovaClient& client) -> QCoro::Task<void> {
    co_await client.call(method, path, body);
    // Only a stored provider closes the form; a refused one keeps what was typed.
    if (self) self->closeForm();
  };
  co_await perform(std::move(action));
}

void AdminSheet::openPicker(const QString& providerId, const QSet<QString>& exclude, QWidget* under) {
  if (!model_) return;
  auto* popup = new QFrame(this, Qt::Popup);
  popup->setObjectName(QStringLiteral("admin.ai.popover"));
  // The popup is a child of the sheet, so without this each closed one would stay until the sheet
  // itself goes.
  popup->setAttribute(Qt::WA_DeleteOnClose);
  popup->setFrameShape(QFrame::StyledPanel);
  auto* column = new QVBoxLayout(popup);
  column->setContentsMargins(0, 0, 0, 0);
  // The grant adds to the newest set the sheet knows of when the member is picked.
  QPointer<QFrame> frame(popup);
  // Closing the popup only schedules its deletion, so the captures of this callback stay valid for
  // the lines after close().
  column->addWidget(new MemberPicker(*model_, exclude, [this, providerId, frame](QString picked) {
    if (frame) frame->close();
    QStringList ids = granted(providerId);
    // The member may have been granted since exclude was taken; the check keeps the id from being
    // listed twice.
    if (!ids.contains(picked)) ids.append(picked);
    detach(grant(providerId, ids));
  }));
  popup->adjustSize();
  // A popup is a window of its own and needs global coordinates: the lower left corner of the
  // button.
  popup->move(under->mapToGlobal(QPoint(0, under->height())));
  popup->show();
}

// The starting point for every add and remove: the newest set asked for while grants run,
// otherwise the memberIds last loaded, or an empty list for an unknown provider.
QStringList AdminSheet::granted(const QString& providerId) const {
  // While grants to the provider are under way the list on screen may be older than them.
  if (const auto queued = grants_.find(providerId); queued != grants_.end() && queued->second.latest)
    return *queued->second.latest;
  for (const auto& p : providers_)
    if (looseText(p, "providerId") == providerId) return strings(p, "memberIds");
  return {};
}

// Sends the complete member set, not a difference. If [a, b] and then [a, b, c] are asked for
// while [a] is being sent, the second overwrites the first in next, and only [a, b, c] follows.
QCoro::Task<void> AdminSheet::grant(QString providerId, QStringList memberIds) {
  // One grant per provider at a time: a grant asked for while one runs waits, and only the newest
  // waiting set is sent after it.
  GrantQueue& queue = grants_[providerId];
  // The loop consumes next, while latest stays set until the queue is erased, so granted() can
  // still answer during the request.
  queue.next = memberIds;
  queue.latest = memberIds;
  // The call already running finds next in its loop and sends it, so this one can end.
  if (queue.running) co_return;
  queue.running = true;
  QPointer<AdminSheet> self(this);
  const QString segment = esc(std::optional<QString>(providerId));
  // The sheet may be destroyed during the await, so self is tested before the member map is
  // touched.
  while (self && grants_[providerId].next) {
    const QStringList ids = *grants_[providerId].next;
    // Emptied before the await, so that a value found there afterwards is a newer request.
    grants_[providerId].next.reset();
    nlohmann::json body = nlohmann::json::object();
    // Starts as an explicit array so that removing the last member sends [] and not null.
    body["memberIds"] = nlohmann::json::array();
    for (const QString& m : ids) body["memberIds"].push_back(m.toStdString());
    // Made before the await: a capturing lambda made inside one is destroyed twice by this compiler.
    Action action = [segment, body](KestrovaClient& client) -> QCoro::Task<void> {
      co_await client.call(QStringLiteral("PUT"), QStringLiteral("/admin/ai/providers/") + segment + QStringLiteral("/grants"),
                           body);
    };
    // perform() catches a failing call and reports it, so the loop goes on to a waiting set and
    // the queue is still erased at the end.
    co_await perform(std::move(action));
  }
  // The reload after the last grant shows the stored set again.
  if (self) grants_.erase(providerId);
}
