// The project file, edit and history calls of KestrovaClient.
#include "KestrovaServer/KestrovaClient.h"

#include "KestrovaServer/ProjectCalls.h"

using namespace ProjectCalls;

namespace {

const QString get = QStringLiteral("GET");
const QString post = QStringLiteral("POST");
const QString json = QStringLiteral("application/json");
const QString octets = QStringLiteral("application/octet-stream");

// rest may hold more slashes and a query, as in "/changes?since=5", because it is not escaped
// here. Callers put only fixed text and numbers into it.
QString projectPath(const QString& id, const QString& rest) {
  return QStringLiteral("/projects/") + KestrovaClient::segment(id) + rest;
}

} // namespace

// The file's bytes come from the body, while its revision and access come from response headers,
// so all three belong to one answer.
QCoro::Task<ProjectFile> KestrovaClient::projectFile(QString projectId) const {
  const Answer answer = co_await request(get, QStringLiteral("/projects/") + pathEscaped(projectId) + QStringLiteral("/vpp"));
  // The body goes through readFile() before any header is parsed, so an error thrown there comes
  // first.
  QByteArray bytes = readFile(answer);
  co_return ProjectFile(std::move(bytes), revisionOf(header(answer, QStringLiteral("x-kestrova-revision"))),
                        accessOf(header(answer, QStringLiteral("x-kestrova-access"))));
}

// Unlike projectFile(), the revision in the result is the one asked for and not read from a
// header; access still comes from the answer.
QCoro::Task<ProjectFile> KestrovaClient::revisionFile(QString projectId, qint64 revision) const {
  const Answer answer =
      co_await request(get, projectPath(projectId, QStringLiteral("/history/") + QString::number(revision) + QStringLiteral("/vpp")));
  QByteArray bytes = readFile(answer);
  co_return ProjectFile(std::move(bytes), revision, accessOf(header(answer, QStringLiteral("x-kestrova-access"))));
}

QCoro::Task<ProjectHistory> KestrovaClient::history(QString projectId, std::optional<qint64> before, qint64 limit,
                                                    std::optional<QString> diagram) const {
  // The paging values and the diagram filter travel in the path that historyPath() builds; the
  // request has no body.
  co_return co_await call<ProjectHistory>(get, historyPath(projectId, before, limit, diagram));
}

// Returns the whole versions list of the reply, not just the new entry, in the same form as
// deleteVersion().
QCoro::Task<std::vector<NamedVersion>> KestrovaClient::addVersion(QString projectId, qint64 revision, QString name,
                                                                  std::optional<QString> note) const {
  const QByteArray body = versionBody(revision, name, note);
  const Answer answer = co_await request(post, projectPath(projectId, QStringLiteral("/versions")), body, json);
  co_return Versions::fromJson(Envelope(answer.body, answer.status).take()).versions;
}

QCoro::Task<std::vector<NamedVersion>> KestrovaClient::deleteVersion(QString projectId, qint64 versionId) const {
  const Versions versions = co_await call<Versions>(
      QStringLiteral("DELETE"), projectPath(projectId, QStringLiteral("/versions/") + QString::number(versionId)));
  co_return versions.versions;
}

QCoro::Task<UploadedProject> KestrovaClient::upload(QByteArray bytes, QString fileName, std::optional<QString> name) const {
  const Answer answer = co_await request(post, uploadPath(fileName, name), bytes, octets);
  // fileName is used twice: in the request path and here, where readId() gets it along with the
  // status.
  co_return readId(answer, answer.status, fileName);
}

QCoro::Task<UploadedProject> KestrovaClient::uploadKest(QByteArray bytes, QString fileName) const {
  const Answer answer = co_await request(post, QStringLiteral("/projects/kest?fileName=") + segment(fileName), bytes, octets);
  co_return readId(answer, answer.status, fileName);
}

QCoro::Task<QByteArray> KestrovaClient::kest(QString projectId) const {
  const Answer answer = co_await request(get, QStringLiteral("/projects/") + pathEscaped(projectId) + QStringLiteral("/kest"));
  co_return readFile(answer);
}

// Common path of op() and both changes() calls. The reply's data is returned as bytes, so parsing
// is left to the caller.
QCoro::Task<QByteArray> KestrovaClient::send(QString method, QString path, std::optional<QByteArray> body) const {
  // Moving is fine because the coroutine owns its parameters and does not use them again. The JSON
  // type is passed even when body is nullopt.
  const Answer answer = co_await request(std::move(method), std::move(path), std::move(body), json);
  co_return readData(answer);
}

QCoro::Task<QByteArray> KestrovaClient::op(QString projectId, QByteArray body) const {
  co_return co_await send(post, projectPath(projectId, QStringLiteral("/ops")), std::move(body));
}

// The argument type picks the overload: a number makes this GET, with since = 5 giving
// "/changes?since=5", while a QByteArray makes the POST below.
QCoro::Task<QByteArray> KestrovaClient::changes(QString projectId, qint64 since) const {
  co_return co_await send(get, projectPath(projectId, QStringLiteral("/changes?since=") + QString::number(since)), std::nullopt);
}

QCoro::Task<QByteArray> KestrovaClient::changes(QString projectId, QByteArray body) const {
  co_return co_await send(post, projectPath(projectId, QStringLiteral("/changes")), std::move(body));
}

// Differs from uploadKest() in its path, with scratch=1 in the query, and in returning only the
// project id.
QCoro::Task<QString> KestrovaClient::uploadScratch(QByteArray bytes, QString fileName) const {
  const Answer answer =
      co_await request(post, QStringLiteral("/projects?scratch=1&fileName=") + segment(fileName), bytes, octets);
  co_return readId(answer, answer.status, fileName).projectId;
}

QCoro::Task<QString> KestrovaClient::keep(QString projectId, QString name) const {
  // Building the body through json escapes the name: A "B" is sent as {"name":"A \"B\""}. Pasting
  // the name into a string would break on the quotes.
  const std::string text = nlohmann::json{{"name", name.toStdString()}}.dump();
  const Answer answer = co_await request(post, projectPath(projectId, QStringLiteral("/keep")),
                                         QByteArray(text.data(), qsizetype(text.size())), json);
  // There is no file name in this call, so readId() gets an empty one, and 0 in place of the
  // answer's status; only the project id is used.
  co_return readId(answer, 0, QString()).projectId;
}
