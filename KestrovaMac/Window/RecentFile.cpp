/*
 * Stores recent-file entries as JSON, reads them back and words where each one lives. encode() and
 * decode() handle the list, toJson() and fromJson() a single entry, and the times pass through
 * stamp() and fromStamp(), which must stay each other's inverse. fromJson() throws on an entry it
 * cannot read, and decode() relies on that to drop just that entry.
 */
#include "Window/RecentFile.h"

#include "KestrovaServer/Words.h"

#include <QFileInfo>
#include <QTimeZone>

#include <stdexcept>

namespace {
// Time zero of the stored stamps, fixed in UTC so that they do not shift with the computer's time
// zone.
const QDateTime& epoch2001() {
  static const QDateTime at(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
  return at;
}
} // namespace

QString RecentFile::kindText(Kind kind) {
  switch (kind) {
  case Kind::server: return QStringLiteral("server");
  case Kind::shared: return QStringLiteral("shared");
  case Kind::local: break;
  }
  return QStringLiteral("local");
}

// Must accept the texts kindText() writes; a kind added to one and not the other would make
// fromJson() refuse the entry.
std::optional<RecentFile::Kind> RecentFile::kindOf(const QString& text) {
  if (text == QLatin1String("server")) return Kind::server;
  if (text == QLatin1String("shared")) return Kind::shared;
  if (text == QLatin1String("local")) return Kind::local;
  return std::nullopt;
}

nlohmann::json RecentFile::toJson() const {
  nlohmann::json out = {{"kind", kindText(kind).toStdString()},
                        {"id", id.toStdString()},
                        {"name", name.toStdString()},
                        {"at", RecentFiles::stamp(at)}};
  // Unset values leave their key out, and fromJson() reads a missing key and a null alike as
  // unset. A pinned value of false is still written.
  if (detail) out["detail"] = detail->toStdString();
  if (pinned) out["pinned"] = *pinned;
  // The bookmark is raw bytes, which a JSON string cannot hold as they are, hence Base64.
  if (bookmark) out["bookmark"] = bookmark->toBase64().toStdString();
  return out;
}

RecentFile RecentFile::fromJson(const nlohmann::json& value) {
  auto text = [&](const char* key) { return QString::fromStdString(value.at(key).get<std::string>()); };
  RecentFile out;
  const auto kind = kindOf(text("kind"));
  if (!kind) throw std::invalid_argument("unknown kind");
  out.kind = *kind;
  out.id = text("id");
  out.name = text("name");
  const auto& at = value.at("at");
  if (!at.is_number()) throw std::invalid_argument("at is no number");
  out.at = RecentFiles::fromStamp(at.get<double>());
  if (value.contains("detail") && !value["detail"].is_null()) out.detail = text("detail");
  if (value.contains("pinned") && !value["pinned"].is_null()) out.pinned = value["pinned"].get<bool>();
  if (value.contains("bookmark") && !value["bookmark"].is_null())
    out.bookmark = QByteArray::fromBase64(QByteArray::fromStdString(value["bookmark"].get<std::string>()));
  return out;
}

QString RecentFile::where(const RecentFile& entry) {
  const QString more = entry.detail ? QStringLiteral(" · ") + *entry.detail : QString();
  switch (entry.kind) {
  case Kind::server: return L(QStringLiteral("서버{0}"), more);
  case Kind::shared: return L(QStringLiteral("공유받음{0}"), more);
  case Kind::local: break;
  }
  // A local entry's id is taken as a file path, of which only the last part is shown.
  return L(QStringLiteral("이 컴퓨터 · {0}"), QFileInfo(entry.id).fileName());
}

namespace RecentFiles {

QList<RecentFile> decode(const QByteArray& json) {
  QList<RecentFile> out;
  // The false turns parse errors into a discarded value, which is no array, so unreadable text
  // gives an empty list.
  const auto parsed = nlohmann::json::parse(json.toStdString(), nullptr, false);
  if (!parsed.is_array()) return out;
  for (const auto& item : parsed) {
    try {
      out.push_back(RecentFile::fromJson(item));
    } catch (const std::exception&) {
      // skipped alone: the rest of the list (and its pins) stays
    }
  }
  return out;
}

QByteArray encode(const QList<RecentFile>& list) {
  // Started as an array so that an empty list is written as [] and not as null.
  nlohmann::json out = nlohmann::json::array();
  for (const auto& entry : list) out.push_back(entry.toJson());
  return QByteArray::fromStdString(out.dump());
}

double stamp(const QDateTime& at) { return double(epoch2001().msecsTo(at)) / 1000.0; }

// Whole milliseconds survive: 1.5 becomes 1500 ms after the epoch, and stamp() makes it 1.5 again.
// Anything finer is cut off.
QDateTime fromStamp(double seconds) { return epoch2001().addMSecs(qint64(seconds * 1000.0)); }

} // namespace RecentFiles
