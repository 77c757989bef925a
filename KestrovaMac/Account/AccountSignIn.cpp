// Sign-in, sign-up and sign-out: the session changes only after the server accepted it, and
// every failure ends with the window's busy flag down and its text in the error line.
#include "Account/AccountActions.h"

#include "KestrovaServer/SessionStore.h"
#include "KestrovaServer/Words.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSettings>
#include <QUrl>

#include <qcoro/qcoronetworkreply.h>

namespace AccountActions {
namespace {

// A sign-in failure shows its own text whatever its kind.
QString ownText(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const ServerError& e) {
    return e.description();
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
  }
  return AppModel::words(error);
}

// Keeps the new session (unless memory-only), makes it the account's and loads its lists. A
// session the secret service cannot keep stays in memory (never in a plain file); the person
// hears so once a run, since the next start will ask for the sign-in again.
QCoro::Task<void> signedIn(AppModel& model, std::shared_ptr<KestrovaClient> client) {
  QPointer<AppModel> self(&model);
  AccountState& account = AccountState::of(model);
  bool kept = true;
  if (!account.memoryOnly()) {
    kept = SessionStore::save(client->session());
    QSettings().setValue(QStringLiteral("lastServer"), client->session().server);
  }
  account.setClient(std::move(client));
  // Said once the window shows the signed-in view, where the notice line is.
  if (!kept && !account.sessionOnlyInMemoryTold) {
    account.sessionOnlyInMemoryTold = true;
    model.say(L(QStringLiteral("비밀 저장소(secret service)가 없어 로그인을 이번 실행 동안만 기억합니다 — 다음에 시작하면 다시 로그인해야 합니다")));
  }
  model.setNavigator(AppModel::NavigatorTab::projects);
  model.setColumns(AppModel::Columns::all);
  co_await refresh(model);
}

// The end of a sign-in or sign-up: with the call's client the session is put in place; its
// failure shows in the words `describe` gives and changes nothing else.
QCoro::Task<void> enter(AppModel& model, QCoro::Task<std::shared_ptr<KestrovaClient>> call,
                        QString (*describe)(std::exception_ptr)) {
  QPointer<AppModel> self(&model);
  std::shared_ptr<KestrovaClient> client;
  try {
    client = co_await std::move(call);
  } catch (...) {
    if (self) {
      self->setError(describe(std::current_exception()));
      self->setBusy(false);
    }
    co_return;
  }
  if (!self) co_return;
  co_await signedIn(*self, std::move(client));
  if (self) self->setBusy(false);
}

} // namespace

QString statusAddress(const QString& server) {
  static const QRegularExpression trailing(QStringLiteral("/+$"));
  return QString(server).remove(trailing) + QStringLiteral("/api/v1/auth/status");
}

QString trimmedNumber(const QString& number) {
  qsizetype from = 0;
  qsizetype to = number.size();
  const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
  while (from < to && blank(number[from])) ++from;
  while (to > from && blank(number[to - 1])) --to;
  return number.mid(from, to - from);
}

QCoro::Task<bool> setupNeeded(AccountState& account) {
  const QUrl url(statusAddress(account.server()), QUrl::StrictMode);
  if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) co_return false;
  QNetworkReply* reply = account.network()->get(QNetworkRequest(url));
  co_await reply;
  const QByteArray body = reply->readAll();
  const bool failed = reply->error() != QNetworkReply::NoError && body.isEmpty();
  reply->deleteLater();
  if (failed) co_return false;
  const nlohmann::json value = nlohmann::json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
  if (!value.is_object()) co_return false;
  const auto data = value.find("data");
  if (data == value.end() || !data->is_object()) co_return false;
  const auto needed = data->find("setupNeeded");
  co_return needed != data->end() && needed->is_boolean() && needed->get<bool>();
}

QCoro::Task<std::optional<nlohmann::json>> signupCode(AppModel& model, QString invite, QString email) {
  QPointer<AppModel> self(&model);
  AccountState& account = AccountState::of(model);
  model.setBusy(true);
  model.setError(std::nullopt);
  std::optional<nlohmann::json> data;
  std::exception_ptr failure;
  try {
    data = co_await KestrovaClient::signupCode(account.server(), invite, email, account.network());
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return std::nullopt;
  if (failure) self->setError(AppModel::words(failure));
  self->setBusy(false);
  co_return data;
}

QCoro::Task<void> signIn(AppModel& model, QString email, QString password) {
  AccountState& account = AccountState::of(model);
  model.setBusy(true);
  model.setError(std::nullopt);
  co_await enter(model, KestrovaClient::signIn(account.server(), email, password, account.network()), ownText);
}

QCoro::Task<void> signUp(AppModel& model, QString verifyId, QString number, QString name, QString password) {
  AccountState& account = AccountState::of(model);
  model.setBusy(true);
  model.setError(std::nullopt);
  co_await enter(model,
                 KestrovaClient::signUp(account.server(), verifyId, trimmedNumber(number), name, password, account.network()),
                 AppModel::words);
}

QCoro::Task<void> signOut(AppModel& model) {
  QPointer<AppModel> self(&model);
  AccountState& account = AccountState::of(model);
  // Unsaved local edits are asked about first; keeping the project keeps the session too.
  // Awaited values are named: g++ 12 can destroy a temporary awaited inside a condition twice.
  auto closing = model.closeProject();
  const bool closed = co_await closing;
  if (!closed || !self) co_return;
  account.stopNotices();
  if (const std::shared_ptr<KestrovaClient> client = account.client()) {
    auto signingOut = client->signOut();
    co_await signingOut;
  }
  if (!account.memoryOnly()) SessionStore::remove();
  account.setClient(nullptr);
  account.setLists({}, {}, std::nullopt);
  if (self) self->setNavigator(AppModel::NavigatorTab::projects);
}

} // namespace AccountActions
