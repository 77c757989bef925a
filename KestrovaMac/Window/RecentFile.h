#pragma once
// One entry of the recent-files list, its stored JSON form, and the location text shown under it.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

struct RecentFile {
  enum class Kind { server, shared, local };

  Kind kind = Kind::local;
  QString id; // server project id, or the file's path for a local entry
  QString name;
  std::optional<QString> detail;
  QDateTime at;
  std::optional<bool> pinned;
  std::optional<QByteArray> bookmark;

  bool isPinned() const { return pinned.value_or(false); }
  bool operator==(const RecentFile&) const = default;

  static QString kindText(Kind kind);
  static std::optional<Kind> kindOf(const QString& text);

  nlohmann::json toJson() const;
  // Throws nlohmann::json::exception or std::invalid_argument for an entry that does not fit.
  static RecentFile fromJson(const nlohmann::json& value);

  // The translated location text: "서버 · detail", "공유받음 · detail", "이 컴퓨터 · file name".
  static QString where(const RecentFile& entry);
};

namespace RecentFiles {

// The stored list. An entry that does not read is skipped on its own, so one bad entry never
// costs the others (pins included); text that is no JSON array gives an empty list.
QList<RecentFile> decode(const QByteArray& json);
QByteArray encode(const QList<RecentFile>& list);

// Seconds since 1 January 2001 UTC, the stored form of `at`.
double stamp(const QDateTime& at);
QDateTime fromStamp(double seconds);

} // namespace RecentFiles
