#pragma once
// The application's one table of keyboard shortcuts. Chords are written as the design writes them
// (⌘ ⌥ ⇧ ⌃ and a key) and turned into the Linux chord by one rule: ⌘ → Ctrl, ⌥ → Alt, ⇧ → Shift,
// ⌃⌘ → Ctrl+Alt; a chord the desktop keeps for itself (Ctrl+Alt+T, Ctrl+Alt+L, Ctrl+Alt+arrows,
// anything with Super) becomes Ctrl+Shift+… instead.
#include <QKeySequence>
#include <QList>
#include <QString>

namespace ShortcutTable {

struct Entry {
  QString command; // the menu action's objectName
  QString design;  // the chord as designed, "⌥⇧E"
};

const QList<Entry>& entries();
// The Linux chord of a command; empty for a command without one.
QKeySequence keys(const QString& command);
// The Linux chord of a designed chord ("⌘⌥T" → Ctrl+Shift+T); empty when it does not read.
QKeySequence chord(const QString& design);
// Whether the desktop keeps the chord for itself.
bool reserved(const QKeySequence& keys);
// A help text with its designed chords ("(⌥⇧E)") written as the Linux chords.
QString shown(const QString& text);

} // namespace ShortcutTable
