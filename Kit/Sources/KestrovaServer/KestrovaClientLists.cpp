// The list, trash, recent, tag and settings calls of KestrovaClient.
#include "KestrovaServer/KestrovaClient.h"

#include "KestrovaServer/ListReplies.h"
#include "KestrovaServer/ProjectCalls.h"
#include "KestrovaServer/Words.h"

namespace {

const QString get = QStringLiteral("GET");
const QString post = QStringLiteral("POST");
const QString put = QStringLiteral("PUT");
const QString del = QStringLiteral("DELETE");

// Only the id is escaped. rest is appended as it stands, so it must bring its own leading slash:
// id "p1" with "/trash" gives "/projects/p1/trash".
QString projectPath(const QString& id, const QString& rest = {}) {
  return QStringLiteral("/projects/") + KestrovaClient::segment(id) + rest;
}

QString recentPath(const QString& id) { return QStringLiteral("/recent/") + KestrovaClient::segment(id); }

// Both the kind and the code must match. trash(), recent() and openedProject() absorb just this
// error and rethrow every other ServerError.
bool notFound(const ServerError& e) { return e.kind() == ServerError::Kind::server && e.code() == QLatin1String("NOT_FOUND"); }

} // namespace

QCoro::Task<std::vector<ProjectItem>> KestrovaClient::projects() const {
  co_return (co_await call<Items<ProjectItem>>(get, QStringLiteral("/projects"))).items;
}

QCoro::Task<std::vector<SharedItem>> KestrovaClient::shared() const {
  co_return (co_await call<Items<SharedItem>>(get, QStringLiteral("/shared"))).items;
}

// The id is taken by value so that the coroutine's frame owns it; a reference could dangle once
// the call suspends and the caller's string is gone.
QCoro::Task<void> KestrovaClient::deleteProject(QString projectId) const {
  const Answer answer = co_await request(del, projectPath(projectId));
  // Nothing is taken from the reply: the Envelope is built only for what its constructor does with
  // the body and status.
  static_cast<void>(Envelope(answer.body, answer.status));
}

// Hands back only the days, but Thrown::fromJson reads purgeOn as well, so the reply needs both
// keys.
QCoro::Task<qint64> KestrovaClient::trashProject(QString projectId) const {
  co_return (co_await call<Thrown>(post, projectPath(projectId, QStringLiteral("/trash")))).days;
}

QCoro::Task<void> KestrovaClient::restoreProject(QString projectId) const {
  const Answer answer = co_await request(post, projectPath(projectId, QStringLiteral("/restore")));
  static_cast<void>(Envelope(answer.body, answer.status));
}

// nullopt means the server answered NOT_FOUND. An empty trash is a TrashList without items, so
// callers must keep the two apart.
QCoro::Task<std::optional<TrashList>> KestrovaClient::trash() const {
  try {
    co_return co_await call<TrashList>(get, QStringLiteral("/trash"));
  } catch (const ServerError& e) {
    if (!notFound(e)) throw;
  }
  co_return std::nullopt;
}

QCoro::Task<qint64> KestrovaClient::emptyTrash() const {
  co_return (co_await call<Emptied>(del, QStringLiteral("/trash"))).deleted;
}

// As in trash(), nullopt stands for NOT_FOUND and an empty vector for a list with no entries.
QCoro::Task<std::optional<std::vector<RecentProject>>> KestrovaClient::recent() const {
  try {
    co_return (co_await call<RecentList>(get, QStringLiteral("/recent"))).items;
  } catch (const ServerError& e) {
    if (!notFound(e)) throw;
  }
  co_return std::nullopt;
}

// Completes normally on NOT_FOUND, so the caller does not learn that the server refused the entry;
// other errors still reach it.
QCoro::Task<void> KestrovaClient::openedProject(QString projectId) const {
  try {
    const Answer answer = co_await request(post, recentPath(projectId));
    static_cast<void>(Envelope(answer.body, answer.status));
  } catch (const ServerError& e) {
    if (!notFound(e)) throw;
  }
}

QCoro::Task<void> KestrovaClient::pinRecent(QString projectId, bool pinned) const {
  const std::string text = nlohmann::json{{"pinned", pinned}}.dump();
  // QByteArray copies the bytes, so the body does not depend on text staying alive. For pinned =
  // true it is {"pinned":true}.
  const Answer answer = co_await request(put, recentPath(projectId), QByteArray(text.data(), qsizetype(text.size())));
  static_cast<void>(Envelope(answer.body, answer.status));
}

QCoro::Task<void> KestrovaClient::forgetRecent(QString projectId) const {
  const Answer answer = co_await request(del, recentPath(projectId));
  static_cast<void>(Envelope(answer.body, answer.status));
}

QCoro::Task<void> KestrovaClient::clearRecent() const {
  const Answer answer = co_await request(del, QStringLiteral("/recent"));
  static_cast<void>(Envelope(answer.body, answer.status));
}

QCoro::Task<QStringList> KestrovaClient::setTags(QString projectId, QStringList tags) const {
  nlohmann::json body = nlohmann::json::object();
  // The array is set before the loop so that an empty list still sends {"tags":[]} and not an
  // object without the key.
  body["tags"] = nlohmann::json::array();
  for (const QString& t : tags) body["tags"].push_back(t.toStdString());
  const Tagged stored = co_await call<Tagged>(put, projectPath(projectId, QStringLiteral("/tags")), std::move(body));
  // The result is the list from the server's reply, not the argument, so callers should show this
  // one.
  co_return stored.tags;
}

QCoro::Task<MemberSettings> KestrovaClient::settings() const {
  co_return co_await call<MemberSettings>(get, QStringLiteral("/settings"));
}

QCoro::Task<MemberSettings> KestrovaClient::putSettings(std::optional<qint64> trashDays, std::optional<bool> notifyMail,
                                                        std::optional<QString> lang) const {
  const Answer answer =
      co_await request(put, QStringLiteral("/settings"), ProjectCalls::settingsBody(trashDays, notifyMail, lang));
  // The settings returned are read from the reply to the PUT, so no second GET is needed.
  co_return MemberSettings::fromJson(Envelope(answer.body, answer.status).take());
}

// Reads the settings first and writes only when the language differs. Errors from either call are
// swallowed, so a failure leaves the stored language as it was or unconfirmed.
QCoro::Task<void> KestrovaClient::syncLang() const {
  // Declared outside the try because it is needed after it. The catch returns, so it holds a value
  // by the time it is dereferenced below.
  std::optional<MemberSettings> current;
  try {
    current = co_await settings();
  } catch (...) {
    co_return;
  }
  const QString want = Words::spoken();
  // A missing lang counts as "ko": with want "ko" nothing is sent, with want "en" the PUT goes
  // out.
  if (current->lang.value_or(QStringLiteral("ko")) == want) co_return;
  try {
    co_await putSettings(std::nullopt, std::nullopt, want);
  } catch (...) {
    // The next start tries again.
  }
}
