/*
 * Sets up the sheet's frame and runs its traffic with the server. The loads fetch through get(),
 * store the reply and redraw their tab; changes go through perform(), which reloads the lists once
 * the action succeeds. Each coroutine holds a QPointer to the sheet and tests it after an await,
 * because the sheet can be closed while a reply is under way. Ticket counters make sure that only
 * the newest load of a list is stored or reports its error.
 */
#include "Account/AdminSheet.h"

#include "Account/AdminRules.h"
#include "Account/ProviderForm.h"
#include "Views/SheetParts.h"
#include "Views/BandTone.h"
#include "Views/Detach.h"
#include "Views/Glyph.h"
#include "Views/Look.h"
#include "Views/SecretBox.h"
#include "Views/SegStrip.h"
#include "Views/SheetBand.h"
#include "Views/SheetFoot.h"
#include "Window/AppModel.h"

#include "KestrovaServer/ServerError.h"
#include "KestrovaServer/Words.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

AdminSheet::AdminSheet(AppModel& model, QWidget* parent) : QDialog(parent), model_(&model) {
  setObjectName(QStringLiteral("admin.sheet"));
  setWindowTitle(L(QStringLiteral("회원 · 초대 관리")));
  setFixedSize(860, 660);
  searchWait_.setSingleShot(true);
  // Single shot, so each restart while typing pushes the load back and one pause leads to one
  // request.
  connect(&searchWait_, &QTimer::timeout, this, [this] { detach(loadMembers()); });
  // Must precede the loads: a QCoro task runs at once up to its first real wait, so without a
  // client the error reaches foot_ before the constructor returns.
  build();
  updateBand();
  detach(loadInvites());
  detach(loadMembers());
}

void AdminSheet::build() {
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);

  auto* trailing = new QWidget;
  auto* trailingRow = new QHBoxLayout(trailing);
  trailingRow->setContentsMargins(0, 0, 0, 0);
  trailingRow->setSpacing(10);
  spinner_ = SheetParts::spinner(QStringLiteral("admin.busy"));
  tabs_ = new SegStrip({{0, L(QStringLiteral("회원")), std::nullopt},
                        {1, L(QStringLiteral("초대")), std::nullopt},
                        {2, L(QStringLiteral("AI 사용 권한")), std::nullopt}},
                       0, QStringLiteral("admin.tabs"), [this](const QVariant& id) { setTab(id.toInt()); });
  tabs_->setObjectName(QStringLiteral("admin.tabs"));
  trailingRow->addWidget(spinner_);
  trailingRow->addWidget(tabs_);
  band_ = new SheetBand(symbol(QStringLiteral("person.2.fill")), BandTone::blue(), L(QStringLiteral("회원 · 초대 관리")),
                        QString(), trailing);
  root->addWidget(band_);
  root->addWidget(Look::divider());

  stack_ = new QStackedWidget;
  // The order of the pages has to match the ids 0, 1 and 2 given to the tab strip, as setTab()
  // uses the id as the index.
  stack_->addWidget(membersTab());
  stack_->addWidget(invitesTab());
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("admin.ai"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(aiTab());
  stack_->addWidget(scroll);
  root->addWidget(stack_, 1);
  root->addWidget(Look::divider());

  foot_ = SheetParts::closeFoot(this, QStringLiteral("admin.close"));
  root->addWidget(foot_);
}

// Providers are loaded each time their tab is chosen; members and invites were already asked for
// in the constructor.
void AdminSheet::setTab(int tab) {
  tab_ = tab;
  tabs_->setSelection(tab);
  stack_->setCurrentIndex(std::clamp(tab, 0, 2));
  if (tab == 2) detach(loadProviders());
}

// The keys are full paths with their query, so a prefix such as "/admin/members" adds up all its
// pages and filters.
int AdminSheet::asked(const QString& prefix) const {
  int n = 0;
  for (auto it = asked_.begin(); it != asked_.end(); ++it)
    if (it.key().startsWith(prefix)) n += it.value();
  return n;
}

// Throws when there is no signed-in client, before the request is counted. The shared pointer
// keeps the client alive across the await even if the account drops it meanwhile.
QCoro::Task<nlohmann::json> AdminSheet::get(QString path) {
  const std::shared_ptr<KestrovaClient> client = model_ ? model_->account().client() : nullptr;
  if (!client) throw ServerError::network(L(QStringLiteral("로그인한 뒤 쓸 수 있습니다.")));
  asked_[path] += 1;
  co_return co_await client->call(QStringLiteral("GET"), path);
}

QCoro::Task<void> AdminSheet::loadMembers() {
  QPointer<AdminSheet> self(this);
  const int ticket = ++memberTicket_;
  // Kept for the check after the await, when query_ may already hold newer text.
  const QString query = query_;
  ++membersLoading_;
  nlohmann::json reply;
  // The exception is stored rather than handled in the catch, so success and failure share the
  // same bookkeeping below.
  std::exception_ptr failed;
  try {
    reply = co_await get(AdminRules::membersPath(query, status_, offset_));
  } catch (...) {
    failed = std::current_exception();
  }
  if (!self) co_return;
  // Comes before the ticket test, because superseded loads were counted too and would otherwise
  // never be taken off.
  --membersLoading_;
  if (ticket != memberTicket_) co_return;
  if (failed) {
    setError(AppModel::words(failed));
    co_return;
  }
  {
    AdminRules::Page page = AdminRules::page(reply);
    members_ = std::move(page.items);
    total_ = page.total;
    counts_ = page.counts;
    // Only a load without search text updates the totals in the band, so searching leaves the
    // header summary as it was.
    if (query.isEmpty()) overall_ = counts_;
    updateMembers();
    updateBand();
    // Reached when the current page has vanished, for example after its last member went. The new
    // load takes a fresh ticket.
    if (const auto last = AdminRules::lastPage(offset_, total_, members_.empty())) {
      offset_ = *last;
      detach(loadMembers());
    }
  }
}

QCoro::Task<void> AdminSheet::loadInvites() {
  QPointer<AdminSheet> self(this);
  const int ticket = ++inviteTicket_;
  try {
    const nlohmann::json reply = co_await get(
        QStringLiteral("/admin/invites?limit=%1&offset=%2").arg(AdminRules::pageSize).arg(inviteOffset_));
    if (!self || ticket != inviteTicket_) co_return;
    AdminRules::Page page = AdminRules::page(reply);
    invites_ = std::move(page.items);
    inviteTotal_ = page.total;
    updateInvites();
    updateBand();
  } catch (...) {
    // A superseded load keeps its failure to itself; the newer one decides what is shown.
    if (self && ticket == inviteTicket_) setError(AppModel::words(std::current_exception()));
  }
}

QCoro::Task<void> AdminSheet::loadProviders() {
  QPointer<AdminSheet> self(this);
  const int ticket = ++providerTicket_;
  try {
    const nlohmann::json reply = co_await get(QStringLiteral("/admin/ai/providers"));
    if (!self || ticket != providerTicket_) co_return;
    providers_ = AdminRules::page(reply).items;
    updateProviders();
  } catch (...) {
    if (self && ticket == providerTicket_) setError(AppModel::words(std::current_exception()));
  }
}

// Never throws to its caller: a failure of the action ends up in the footer and skips the reloads.
// The loads catch their own errors as well, so setBusy(false) is reached whenever the sheet still
// exists, and the sheet stays busy until the reloads are done.
QCoro::Task<void> AdminSheet::perform(Action action) {
  QPointer<AdminSheet> self(this);
  setError(std::nullopt);
  setBusy(true);
  bool done = false;
  try {
    const std::shared_ptr<KestrovaClient> client = model_ ? model_->account().client() : nullptr;
    if (!client) throw ServerError::network(L(QStringLiteral("로그인한 뒤 쓸 수 있습니다.")));
    // A coroutine lambda reads its captures from the function object while it is suspended. That
    // object is this coroutine's own parameter, which lives until the await is over.
    co_await action(*client);
    done = true;
  } catch (...) {
    if (self) setError(AppModel::words(std::current_exception()));
  }
  if (!self) co_return;
  if (done) {
    co_await loadMembers();
    if (!self) co_return;
    co_await loadInvites();
    if (!self) co_return;
    if (tab_ == 2) co_await loadProviders();
    if (!self) co_return;
  }
  setBusy(false);
}

QString AdminSheet::summary() const { return AdminRules::summary(overall_, inviteTotal_); }

void AdminSheet::setError(std::optional<QString> error) {
  error_ = std::move(error);
  foot_->setError(error_);
}

void AdminSheet::setBusy(bool on) {
  // A count, not a flag: with two actions running, the first to finish goes from 2 to 1 and the
  // spinner stays. It does not fall below 0.
  busy_ = std::max(0, busy_ + (on ? 1 : -1));
  spinner_->setVisible(busy_ > 0);
  if (issue_) issue_->setEnabled(busy_ == 0);
  if (formView_) formView_->setBusy(busy_ > 0);
}

void AdminSheet::setShown(std::optional<Shown> shown) {
  shown_ = std::move(shown);
  updateSecrets();
}

void AdminSheet::updateBand() { band_->setSummary(summary()); }

// Both slots are emptied first, so at most one secret is on screen. One that belongs to neither
// tab 0 nor tab 1 is not drawn.
void AdminSheet::updateSecrets() {
  SheetParts::clear(memberSecret_);
  SheetParts::clear(inviteSecret_);
  if (!shown_) return;
  QVBoxLayout* slot = shown_->tab == 0 ? memberSecret_ : shown_->tab == 1 ? inviteSecret_ : nullptr;
  if (!slot) return;
  auto* box = new SecretBox(shown_->label, shown_->value, shown_->note, [this] { setShown(std::nullopt); });
  box->setObjectName(QStringLiteral("admin.secret"));
  slot->addWidget(box);
}
