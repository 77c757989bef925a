#pragma once
// The REST client of one signed-in session. Every request goes to <server>/api/v1 with the bearer
// token and, unless the endpoint is one of the open ones, sealed: the seal header binds method,
// path and query, time, a fresh nonce and the body's content type under the session's key, and
// the body travels AES-256-GCM encrypted. The reply must come back sealed for that nonce.
//
// A client never changes after it is made. Its calls run on the thread of its network manager
// (the main thread in the application); the client must outlive the calls it starts.
#include "KestrovaServer/Answer.h"
#include "KestrovaServer/Envelope.h"
#include "KestrovaServer/ListReplies.h"
#include "KestrovaServer/Member.h"
#include "KestrovaServer/MemberSettings.h"
#include "KestrovaServer/NamedVersion.h"
#include "KestrovaServer/ProjectCalls.h"
#include "KestrovaServer/ProjectFile.h"
#include "KestrovaServer/ProjectHistory.h"
#include "KestrovaServer/ProjectItem.h"
#include "KestrovaServer/RecentProject.h"
#include "KestrovaServer/ServerError.h"
#include "KestrovaServer/Session.h"
#include "KestrovaServer/SharedItem.h"
#include "KestrovaServer/TrashItem.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string_view>
#include <vector>

class QNetworkAccessManager;

class KestrovaClient final {
public:
  struct Health {
    QString build;
    QString db;
  };

  // One state of an assistant job as aiChat reports it.
  struct AiProgress {
    // The model is writing its answer (phase "writing"); false while it still thinks.
    bool writing = false;
    qint64 seconds = 0;
    // Characters of the answer written so far, as the server counts them.
    qint64 chars = 0;
    // The answer so far, rebuilt from the fragments of every poll.
    QString reply;
    bool operator==(const AiProgress&) const = default;
  };
  // Awaited before the next poll, so reports never overlap and a slow handler slows the polling.
  using AiProgressHandler = std::function<QCoro::Task<void>(AiProgress)>;

  // Thrown by a call whose stop token was triggered.
  class Cancelled : public std::exception {
  public:
    const char* what() const noexcept override { return "cancelled"; }
  };

  // The key is the bytes of session.key read as standard base64; text that is not valid base64
  // gives an empty key, with which every sealed request fails in the cipher.
  KestrovaClient(Session session, QNetworkAccessManager* network);

  const Session& session() const { return session_; }
  const QByteArray& key() const { return key_; }
  QNetworkAccessManager* network() const { return network_; }

  // "METHOD /api/v1/path" of the endpoints sent without a seal.
  static const QSet<QString>& openEndpoints();

  // path begins with "/" and is relative to /api/v1; a query's values must be percent-encoded
  // already. Throws ServerError (network, badAnswer, tampered) or Wire::CryptoError.
  QCoro::Task<Answer> request(QString method, QString path, std::optional<QByteArray> body = std::nullopt,
                              QString contentType = QStringLiteral("application/json")) const;
  // Sends the JSON object (if any) and returns the envelope's data.
  QCoro::Task<nlohmann::json> call(QString method, QString path, std::optional<nlohmann::json> json = std::nullopt) const;
  // The same, with the data decoded as T (T::fromJson); decoding failures pass as DecodeError.
  template <typename T>
  QCoro::Task<T> call(QString method, QString path, std::optional<nlohmann::json> json = std::nullopt) const {
    const nlohmann::json data = co_await call(std::move(method), std::move(path), std::move(json));
    co_return T::fromJson(data);
  }

  // One path segment percent-encoded: letters, marks and digits of any script and "-_.~" stay.
  static QString segment(const QString& text);
  // text percent-encoded as UTF-8 except letters, marks and digits of any script and the ASCII
  // characters in kept. (The URL layer writes escaped unreserved characters such as %2D back as
  // they are, which RFC 3986 counts as the same URL.)
  static QString escaped(const QString& text, std::string_view kept);
  // AES-256-GCM in the combined form (nonce, ciphertext, tag). Throws Wire::CryptoError.
  static QByteArray seal(const QByteArray& key, const QByteArray& plaintext, const QByteArray& aad);
  static std::optional<QByteArray> open(const QByteArray& key, const QByteArray& combined, const QByteArray& aad);

  // Sign-in and the calls around a session.
  static QCoro::Task<std::shared_ptr<KestrovaClient>> signIn(QString server, QString email, QString password,
                                                             QNetworkAccessManager* network);
  static QCoro::Task<nlohmann::json> signupCode(QString server, QString inviteCode, QString email,
                                                QNetworkAccessManager* network);
  static QCoro::Task<std::shared_ptr<KestrovaClient>> signUp(QString server, QString verifyId, QString number,
                                                             QString name, QString password,
                                                             QNetworkAccessManager* network);
  // None for any failure.
  static QCoro::Task<std::optional<Health>> health(QString server, QNetworkAccessManager* network);
  QCoro::Task<Member> me() const;
  // Tells the server the session ends; every failure is dropped.
  QCoro::Task<void> signOut() const;

  // Project files, edits and history (KestrovaClientProjects.cpp). Ids and names go into paths
  // escaped; every failure of the request or of the reply's reading is thrown.
  QCoro::Task<ProjectFile> projectFile(QString projectId) const;
  QCoro::Task<ProjectFile> revisionFile(QString projectId, qint64 revision) const;
  QCoro::Task<ProjectHistory> history(QString projectId, std::optional<qint64> before, qint64 limit,
                                      std::optional<QString> diagram) const;
  QCoro::Task<std::vector<NamedVersion>> addVersion(QString projectId, qint64 revision, QString name,
                                                    std::optional<QString> note) const;
  QCoro::Task<std::vector<NamedVersion>> deleteVersion(QString projectId, qint64 versionId) const;
  QCoro::Task<UploadedProject> upload(QByteArray bytes, QString fileName, std::optional<QString> name) const;
  QCoro::Task<UploadedProject> uploadKest(QByteArray bytes, QString fileName) const;
  // The server-signed project file.
  QCoro::Task<QByteArray> kest(QString projectId) const;
  // Any method and already escaped path; the envelope's data as JSON bytes.
  QCoro::Task<QByteArray> send(QString method, QString path, std::optional<QByteArray> json) const;
  QCoro::Task<QByteArray> op(QString projectId, QByteArray body) const;
  QCoro::Task<QByteArray> changes(QString projectId, qint64 since) const;
  QCoro::Task<QByteArray> changes(QString projectId, QByteArray body) const;
  QCoro::Task<QString> uploadScratch(QByteArray bytes, QString fileName) const;
  QCoro::Task<QString> keep(QString projectId, QString name) const;

  // The member's lists, trash, recent projects, tags and settings (KestrovaClientLists.cpp).
  QCoro::Task<std::vector<ProjectItem>> projects() const;
  QCoro::Task<std::vector<SharedItem>> shared() const;
  QCoro::Task<void> deleteProject(QString projectId) const;
  // Days until the server purges the project.
  QCoro::Task<qint64> trashProject(QString projectId) const;
  QCoro::Task<void> restoreProject(QString projectId) const;
  // None from a server without a trash list ("NOT_FOUND").
  QCoro::Task<std::optional<TrashList>> trash() const;
  // How many projects went.
  QCoro::Task<qint64> emptyTrash() const;
  // None from a server without a recent list ("NOT_FOUND").
  QCoro::Task<std::optional<std::vector<RecentProject>>> recent() const;
  // A project the server no longer knows ("NOT_FOUND") is no failure.
  QCoro::Task<void> openedProject(QString projectId) const;
  QCoro::Task<void> pinRecent(QString projectId, bool pinned) const;
  QCoro::Task<void> forgetRecent(QString projectId) const;
  QCoro::Task<void> clearRecent() const;
  // The tags as the server stored them.
  QCoro::Task<QStringList> setTags(QString projectId, QStringList tags) const;
  QCoro::Task<MemberSettings> settings() const;
  QCoro::Task<MemberSettings> putSettings(std::optional<qint64> trashDays, std::optional<bool> notifyMail,
                                          std::optional<QString> lang) const;
  // Makes the server's language the interface language; never fails.
  QCoro::Task<void> syncLang() const;

  // Runs an assistant chat job (KestrovaClientAi.cpp): creates it with body (never retried), then
  // long-polls it, reporting every state before the next poll, and returns the job's answer
  // object. Polls that fail with a network error or a bad answer of status 500 or more are sent
  // again after retryPause, up to five times in a row; other failures are thrown at once. A
  // request on stop ends the call with Cancelled after the job is made, after every report and
  // during or after a retry pause; a poll already sent is let finish. The job is never withdrawn.
  QCoro::Task<nlohmann::json> aiChat(nlohmann::json body, AiProgressHandler progress, std::stop_token stop = {},
                                     std::chrono::milliseconds retryPause = std::chrono::seconds(2)) const;

private:
  Session session_;
  QByteArray key_;
  QNetworkAccessManager* network_;
};
