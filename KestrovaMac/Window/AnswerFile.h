#pragma once
// Names, types and bytes of the documents a user saves: an assistant answer, a diagram's
// description, and diagram exports.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace AnswerFile {

// The extensions of a markdown file, as the save panel offers them.
QStringList type();
// "html", "svg" and "png" (exactly) their own; anything else markdown.
QStringList exportType(const QString& ext);
// The diagram name made safe for a file name: runs of \ / : * ? " < > | and control characters
// become "_", blanks are trimmed, and an empty result is "Kestrova".
QString cleaned(const QString& diagram);
// name-AI-yyyyMMdd-HHmm.md
QString name(const QString& diagram, const QDateTime& at);
// name.md, or name-r12.md for a revision.
QString docName(const QString& diagram, std::optional<std::int64_t> revision);
QString exportName(const QString& diagram, const QString& ext);
// The text as UTF-8, ending with a line feed.
QByteArray data(const QString& text);

} // namespace AnswerFile
