/*
 * Computes the texts, widths and choices the main window shows, from the values passed in and
 * without keeping state between calls. Absent projects, unknown ids and malformed notice data lead
 * to a fallback or a shorter text, not to an error. The subtitle and a badge's help share one
 * diagram lookup, so both leave out a diagram the project does not list.
 */
#include "Main/MainRules.h"

#include "KestrovaServer/SharedItem.h"
#include "KestrovaServer/Words.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <utility>

namespace MainRules {

QString title(const OpenedProject* opened) { return opened ? opened->name : QStringLiteral("Kestrova"); }

// The pointer refers into the project's own list, so it must not be kept beyond a change to that
// list.
const CoreEngine::DiagramInfo* diagramOf(const OpenedProject* opened, const std::optional<QString>& id) {
  if (!opened || !id) return nullptr;
  for (const auto& d : opened->diagrams)
    if (d.id == *id) return &d;
  return nullptr;
}

QString subtitle(const OpenedProject* opened, const std::optional<QString>& diagramId,
                 const std::optional<std::int64_t>& pastRevision, const std::optional<Member>& member) {
  const QString dot = QStringLiteral(" · ");
  if (!opened) return member ? member->name + dot + member->loginId : QString();
  QStringList parts;
  if (const auto* d = diagramOf(opened, diagramId)) parts << d->name;
  // The order sets the precedence: a past revision being viewed hides the state of the project,
  // and a project that is gone says so even if it has a server revision.
  if (pastRevision)
    parts << L(QStringLiteral("r{0} 판(보기만)"), qint64(*pastRevision));
  else if (opened->gone)
    parts << L(QStringLiteral("더 볼 수 없는 프로젝트 — 마지막으로 받은 내용"));
  else if (!opened->revision)
    parts << L(QStringLiteral("이 컴퓨터의 파일"));
  else
    parts << L(QStringLiteral("서버 r{0}"), qint64(*opened->revision));
  return parts.join(dot);
}

std::optional<QString> stepDiagram(const QList<CoreEngine::DiagramInfo>& diagrams,
                                   const std::optional<QString>& current, bool forward) {
  const qsizetype n = diagrams.size();
  if (n == 0) return std::nullopt;
  // A missing or unknown current diagram counts as the first one, so a step forward from it lands
  // on the second and a step back on the first.
  qsizetype i = 0;
  if (current)
    for (qsizetype k = 0; k < n; ++k)
      if (diagrams[k].id == *current) {
        i = k;
        break;
      }
  const qsizetype j = forward ? std::max(std::min(i + 1, n - 1), qsizetype(0)) : std::max(std::min(i, n) - 1, qsizetype(0));
  return diagrams[j].id;
}

int zoomPercent(double scale, int previous) {
  const double v = scale * 100;
  // The bound keeps the conversion to int in range, where a huge scale would overflow; such a
  // scale keeps the previous read-out too. A scale of 0.125 gives 12.5 and shows 13.
  if (!std::isfinite(v) || std::abs(v) > 1e9) return previous;
  return int(std::round(v)); // std::round rounds halves away from zero
}

QList<RecentFile> startEntries(const QList<RecentFile>& shown) {
  QList<RecentFile> out;
  for (const auto& e : shown)
    if (e.isPinned()) out << e;
  for (const auto& e : shown)
    if (!e.isPinned()) out << e;
  // Cut after the pinned entries are in front, so they push others out: with 3 pinned of 12, five
  // others remain, and with 8 pinned none does.
  if (out.size() > startSize) out.resize(startSize);
  return out;
}

QString recentLabel(const RecentFile& entry) {
  return (entry.isPinned() ? QStringLiteral("★ ") : QString()) + entry.name + QStringLiteral(" — ") +
         RecentFile::where(entry);
}

} // namespace MainRules

namespace MainRules {

// With 300 and 280 chosen, least widths 220 and 240 and a room of 480, 100 is too much: the
// description gives 80 and the inspector 20, leaving 220 and 260. If both reach their least
// widths, the result is still wider than the room.
RightWidths rightWidths(int room, RightWidths chosen, RightWidths least) {
  RightWidths out = chosen;
  int over = out.doc + out.inspector - room;
  for (auto [width, floor] : {std::pair{&out.doc, least.doc}, std::pair{&out.inspector, least.inspector}}) {
    if (over <= 0 || *width == 0) continue;
    const int give = std::clamp(over, 0, std::max(0, *width - floor));
    *width -= give;
    over -= give;
  }
  return out;
}

QRgb peerColor(const QString& color) {
  const QString digits = color.mid(1);
  bool ok = false;
  const uint value = digits.toUInt(&ok, 16);
  // Signs are refused separately because the number parser accepts a leading plus. Short forms are
  // not expanded: "#FA0" is the number 0x000FA0, so red 0, green 0x0F and blue 0xA0.
  if (digits.isEmpty() || !ok || digits.startsWith(u'+') || digits.startsWith(u'-')) return qRgb(0x88, 0x88, 0x88);
  return qRgb((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
}

QString peerHelp(const WindowPeer& peer, const OpenedProject* opened) {
  const CoreEngine::DiagramInfo* on = diagramOf(opened, peer.diagramId);
  return L(QStringLiteral("{0}{1} — 누르면 그 다이어그램으로"), peer.name,
           on ? QStringLiteral(" · ") + on->name : QString());
}

QString noticeTitle(qint64 unread) {
  return unread < 1 ? L(QStringLiteral("알림")) : L(QStringLiteral("알림 {0}"), unread);
}

QString noticeSymbol(qint64 unread) { return unread < 1 ? QStringLiteral("bell") : QStringLiteral("bell.badge.fill"); }

QString noticeTip(qint64 unread) {
  return unread < 1 ? L(QStringLiteral("알림")) : L(QStringLiteral("알림 — 안 읽은 것 {0}"), unread);
}

QString noticeLine(const nlohmann::json& notice) {
  QStringList parts;
  if (notice.is_object() && notice.contains("createdOn") && notice["createdOn"].is_string()) {
    const QString text = QString::fromStdString(notice["createdOn"].get<std::string>());
    QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    // The first format expects milliseconds; a time without them gets a second try, and one that
    // fits neither is left out of the line.
    if (!at.isValid()) at = QDateTime::fromString(text, Qt::ISODate);
    if (at.isValid()) parts << at.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
  }
  if (notice.is_object() && notice.contains("body") && notice["body"].is_object()) {
    const auto& body = notice["body"];
    if (body.contains("permissions") && body["permissions"].is_array()) {
      QStringList rights;
      bool texts = true;
      for (const auto& right : body["permissions"]) {
        if (!right.is_string()) {
          // One entry that is not text drops the whole list of rights, so a partial list is never
          // shown as if it were complete.
          texts = false;
          break;
        }
        const QString code = QString::fromStdString(right.get<std::string>());
        // A right without a word of its own appears as its raw code.
        rights << rightWord(code).value_or(code);
      }
      if (texts && !rights.isEmpty()) parts << rights.join(QStringLiteral(" · "));
    }
  }
  return parts.join(QStringLiteral(" · "));
}

} // namespace MainRules
