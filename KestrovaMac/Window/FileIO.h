#pragma once
// Whole-file reads off the main thread, with a size cap, and project-file writes through
// QSaveFile, so that a failed write leaves the old file whole.
#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace FileIO {

// The file's bytes, read on a thread of its own. Throws WindowError with the file's error text,
// or the size message when the file is larger than `cap` bytes.
QCoro::Task<QByteArray> readWhole(QString path, qint64 cap);
QByteArray readWholeNow(const QString& path, qint64 cap);

// Writes the bytes in full or not at all; the error text on failure, none on success.
std::optional<QString> writeAtomically(const QString& path, const QByteArray& data);

} // namespace FileIO
