#pragma once
// How a window's target is kept: its JSON form for restoring windows after a restart, what the
// window has open written back into its target, and the list of open windows' targets in the
// settings store.
#include "Edit/OpenedProject.h"
#include "Window/WindowTarget.h"

#include <nlohmann/json.hpp>

#include <QList>

#include <optional>

namespace WindowTargets {

// "nonce" always, every other key only when present.
nlohmann::json toJson(const WindowTarget& target);
// Needs a well-formed "nonce"; the other keys may be missing or null, but not of another type.
std::optional<WindowTarget> fromJson(const nlohmann::json& value);

// The identity of what a window has open, compared with the target's opens(): none, the id of a
// past revision or a server project, else "local:" + the file's id (its path).
std::optional<QString> identity(const std::optional<OpenedProject>& opened);

// The target after the window's project or diagram changed; the nonce always stays. An unsaved
// new project leaves the target as it was.
WindowTarget kept(WindowTarget target, const std::optional<OpenedProject>& opened,
                  const std::optional<PastRevision>& past, const std::optional<QString>& diagramId);

// The open windows' targets, in the settings store.
QList<WindowTarget> load();
void store(const QList<WindowTarget>& targets);

} // namespace WindowTargets
