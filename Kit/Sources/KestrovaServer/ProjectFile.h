#pragma once
// A project file as downloaded: its bytes, the revision it holds and the member's access words
// ("owner", "saveOwner", "saveOwn", "print", "part", ...). Made only by the file endpoints.
#include <QByteArray>
#include <QStringList>

class ProjectFile {
public:
  ProjectFile(QByteArray bytes, qint64 revision, QStringList access)
      : bytes_(std::move(bytes)), revision_(revision), access_(std::move(access)) {}

  const QByteArray& bytes() const { return bytes_; }
  qint64 revision() const { return revision_; }
  const QStringList& access() const { return access_; }

private:
  QByteArray bytes_;
  qint64 revision_;
  QStringList access_;
};
