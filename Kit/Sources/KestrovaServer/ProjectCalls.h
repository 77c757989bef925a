#pragma once
// The rules of the project calls of KestrovaClient as plain functions: escaping ids and names
// into paths, building queries and bodies, reading file, data and id replies and the revision and
// access headers. The client runs them around its sealed request; tests call them directly.
#include "KestrovaServer/Answer.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// (projectId, name, revision) answered by the two project uploads.
struct UploadedProject {
  QString projectId;
  QString name;
  // The revision the new project starts at; 0 when an older server does not say.
  std::int64_t revision = 0;
  bool operator==(const UploadedProject&) const = default;
};

namespace ProjectCalls {

// The path rule: everything outside the RFC 3986 path set (ASCII letters and digits, "-._~",
// the sub-delimiters "!$&'()*+,;=", ":", "@" and "/") is percent-encoded as UTF-8.
QString pathEscaped(const QString& text);

// "/projects/{id}/history?limit=…[&before=…][&diagram=…]".
QString historyPath(const QString& projectId, std::optional<qint64> before, qint64 limit,
                    const std::optional<QString>& diagram);
// "/projects?fileName=…[&name=…]"; an empty name is sent as an empty value, no name not at all.
QString uploadPath(const QString& fileName, const std::optional<QString>& name);

// {"revision", "name"[, "note"]}: the note only when it is given and not empty.
QByteArray versionBody(qint64 revision, const QString& name, const std::optional<QString>& note);
// The given settings only, in the order trashDays, notifyMail, lang; "{}" with none.
QByteArray settingsBody(std::optional<qint64> trashDays, std::optional<bool> notifyMail,
                        const std::optional<QString>& lang);

// x-kestrova-revision: an optional sign and ASCII digits within 64 bits; 0 for anything else.
qint64 revisionOf(const std::optional<QString>& header);
// x-kestrova-access split at spaces, empty pieces dropped.
QStringList accessOf(const std::optional<QString>& header);
std::optional<QString> header(const Answer& answer, const QString& lowerName);

// Status 200: the body. Otherwise the error envelope's ServerError, what Envelope throws for a
// body that is no envelope, or badAnswer(status) for a success envelope.
QByteArray readFile(const Answer& answer);
// The envelope's data written back as compact JSON (null when absent).
QByteArray readData(const Answer& answer);
// The envelope's data must be an object with a string "projectId", else badAnswer(failStatus).
// The name is the data's string "name", else `fileName`.
UploadedProject readId(const Answer& answer, int failStatus, const QString& fileName);

} // namespace ProjectCalls
