#pragma once
// The main window's rules as plain functions: titles, the diagram steps, the zoom read-out, the
// start page's list and the labels of the recent menu.
#include "Bridge/CoreEngine.h"
#include "Edit/OpenedProject.h"
#include "Window/RecentFile.h"
#include "Window/WindowHooks.h"

#include "KestrovaServer/Member.h"

#include <QList>
#include <QRgb>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace MainRules {

// The window title: the open project's name, "Kestrova" without one.
QString title(const OpenedProject* opened);
// Diagram name and revision text joined by " · "; without a project the member's name and login
// (empty when signed out).
QString subtitle(const OpenedProject* opened, const std::optional<QString>& diagramId,
                 const std::optional<std::int64_t>& pastRevision, const std::optional<Member>& member);
// The diagram a step to the previous or next one lands on; none for an empty list. No wrap-around.
std::optional<QString> stepDiagram(const QList<CoreEngine::DiagramInfo>& diagrams,
                                   const std::optional<QString>& current, bool forward);
// scale × 100 rounded half away from zero; a scale that is not finite keeps `previous`.
int zoomPercent(double scale, int previous);
// The start page's entries: pinned first, then the others, each in list order, at most eight.
QList<RecentFile> startEntries(const QList<RecentFile>& shown);
inline constexpr int startSize = 8;
// A recent menu item: "★ " for a pinned entry, the name, " — ", the location.
QString recentLabel(const RecentFile& entry);
// The diagram of a list by id; null when absent.
const CoreEngine::DiagramInfo* diagramOf(const OpenedProject* opened, const std::optional<QString>& id);


// The widths of the columns right of the canvas (0 for one not shown) when `room` points are left
// for them: the chosen widths while they fit; else the description narrows first, then the
// inspector, neither below its least width.
struct RightWidths {
  int doc = 0, inspector = 0;
  bool operator==(const RightWidths&) const = default;
};
RightWidths rightWidths(int room, RightWidths chosen, RightWidths least);

// A member badge's colour: the text after its first character read as a hexadecimal number whose
// low 24 bits are red, green and blue; grey when that is empty or not a number.
QRgb peerColor(const QString& color);
// The badge's help: the name, " · " and the diagram the member is on when the project lists it.
QString peerHelp(const WindowPeer& peer, const OpenedProject* opened);

// The notices bell for n unread notices: its title, symbol and tooltip.
QString noticeTitle(qint64 unread);
QString noticeSymbol(qint64 unread);
QString noticeTip(qint64 unread);
// A notice's second line: its local "yyyy-MM-dd HH:mm" and its rights, joined by " · ".
QString noticeLine(const nlohmann::json& notice);

} // namespace MainRules
