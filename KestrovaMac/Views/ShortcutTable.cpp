/*
 * Turns chords written in Mac glyphs into Linux key sequences, both for commands and inside help
 * text. keys() runs the whole table through chord() once and then answers from a hash, while
 * shown() finds chords in running text and passes them through the same chord(), so a command's
 * key and the text naming it agree. chord() asks reserved() last and moves to Ctrl+Shift when the
 * desktop holds the result. An empty key sequence stands for a chord that could not be read.
 */
#include "Views/ShortcutTable.h"

#include <QHash>

#include <optional>

namespace {

// The codes are ⌘, ⌥, ⇧ and ⌃ in that order. The switch in chord() takes ⌃ as its default case, so
// a glyph added here needs a case of its own there.
bool modifierGlyph(QChar c) {
  return c == QChar(0x2318) || c == QChar(0x2325) || c == QChar(0x21E7) || c == QChar(0x2303);
}

// The key after the modifiers: a letter, digit or sign as it stands, arrows and erase by name.
std::optional<int> keyOf(QChar c) {
  switch (c.unicode()) {
  case 0x2191: return Qt::Key_Up;
  case 0x2193: return Qt::Key_Down;
  case 0x2190: return Qt::Key_Left;
  case 0x2192: return Qt::Key_Right;
  case 0x232B: return Qt::Key_Backspace;
  case 0x21B5: return Qt::Key_Return;
  default: break;
  }
  // Qt's key codes for letters are the upper-case ASCII codes, so n and N both give Qt::Key_N. The
  // limit of 128 turns away letters such as é.
  if (c.isLetterOrNumber() && c.unicode() < 128) return int(c.toUpper().unicode());
  // These signs have Qt key codes equal to their ASCII codes. A table row using another sign would
  // get an empty chord until the sign is added here.
  if (QStringLiteral("[]=-,.;/").contains(c)) return int(c.unicode());
  return std::nullopt;
}

} // namespace

namespace ShortcutTable {

// Built on the first call and kept from then on, so the reference stays valid. Rows that differ
// here can still meet on Linux: ⌥⌘T and ⇧⌘T would both come out as Ctrl+Shift+T.
const QList<Entry>& entries() {
  static const QList<Entry> table = {
      {QStringLiteral("file.newWindow"), QStringLiteral("⌘N")},
      {QStringLiteral("file.newProject"), QStringLiteral("⌥⇧P")},
      {QStringLiteral("file.open"), QStringLiteral("⌘O")},
      {QStringLiteral("file.openServer"), QStringLiteral("⇧⌘O")},
      {QStringLiteral("file.save"), QStringLiteral("⌘S")},
      {QStringLiteral("file.saveCopy"), QStringLiteral("⇧⌘S")},
      {QStringLiteral("file.closeProject"), QStringLiteral("⌥⇧W")},
      {QStringLiteral("file.print"), QStringLiteral("⌘P")},
      {QStringLiteral("file.pdf"), QStringLiteral("⌥⌘P")},
      {QStringLiteral("file.closeWindow"), QStringLiteral("⌘W")},
      {QStringLiteral("file.quit"), QStringLiteral("⌘Q")},
      {QStringLiteral("app.settings"), QStringLiteral("⌘,")},
      {QStringLiteral("edit.undo"), QStringLiteral("⌘Z")},
      {QStringLiteral("edit.redo"), QStringLiteral("⇧⌘Z")},
      {QStringLiteral("edit.cut"), QStringLiteral("⌘X")},
      {QStringLiteral("edit.copy"), QStringLiteral("⌘C")},
      {QStringLiteral("edit.paste"), QStringLiteral("⌘V")},
      {QStringLiteral("edit.selectAll"), QStringLiteral("⌘A")},
      {QStringLiteral("edit.duplicate"), QStringLiteral("⌘D")},
      {QStringLiteral("edit.bringToFront"), QStringLiteral("⌥⌘]")},
      {QStringLiteral("edit.bringForward"), QStringLiteral("⌘]")},
      {QStringLiteral("edit.sendBackward"), QStringLiteral("⌘[")},
      {QStringLiteral("edit.sendToBack"), QStringLiteral("⌥⌘[")},
      {QStringLiteral("diagram.editMode"), QStringLiteral("⌥⇧E")},
      {QStringLiteral("diagram.new"), QStringLiteral("⌥⇧N")},
      {QStringLiteral("diagram.space"), QStringLiteral("⌥⇧3")},
      {QStringLiteral("diagram.fit"), QStringLiteral("⌘0")},
      {QStringLiteral("diagram.actualSize"), QStringLiteral("⌘1")},
      {QStringLiteral("diagram.zoomIn"), QStringLiteral("⌘=")},
      {QStringLiteral("diagram.zoomOut"), QStringLiteral("⌘-")},
      {QStringLiteral("diagram.newWindow"), QStringLiteral("⌘⌥N")},
      {QStringLiteral("diagram.previous"), QStringLiteral("⌘⌥↑")},
      {QStringLiteral("diagram.next"), QStringLiteral("⌘⌥↓")},
      {QStringLiteral("diagram.copyImage"), QStringLiteral("⌘⇧C")},
      {QStringLiteral("diagram.gallery"), QStringLiteral("⌥⇧G")},
      {QStringLiteral("diagram.history"), QStringLiteral("⌥⇧H")},
      {QStringLiteral("diagram.doc"), QStringLiteral("⌥⇧M")},
      {QStringLiteral("diagram.find"), QStringLiteral("⌘⇧F")},
      {QStringLiteral("diagram.inspector"), QStringLiteral("⌘⌥0")},
      {QStringLiteral("view.navigator"), QStringLiteral("⌃⌘1")},
      {QStringLiteral("view.list"), QStringLiteral("⌃⌘2")},
      {QStringLiteral("view.columns"), QStringLiteral("⌃⌘S")},
      {QStringLiteral("insert.table"), QStringLiteral("⌘⌥T")},
      {QStringLiteral("insert.oneMany"), QStringLiteral("⌘⌥L")},
      {QStringLiteral("tools.importDb"), QStringLiteral("⌥⇧R")},
      {QStringLiteral("tools.importDdl"), QStringLiteral("⌥⇧I")},
      {QStringLiteral("tools.generateDdl"), QStringLiteral("⌥⇧D")},
      {QStringLiteral("tools.dbConfig"), QStringLiteral("⌥⇧B")},
      {QStringLiteral("tools.importApi"), QStringLiteral("⌥⇧O")},
      {QStringLiteral("tools.generateApi"), QStringLiteral("⌥⇧A")},
  };
  return table;
}

QKeySequence keys(const QString& command) {
  static const QHash<QString, QKeySequence> byCommand = [] {
    QHash<QString, QKeySequence> out;
    // insert() replaces, so if a command stood in two rows the later one would win.
    for (const auto& e : entries()) out.insert(e.command, chord(e.design));
    return out;
  }();
  return byCommand.value(command);
}

// Reads modifiers in any order, then exactly one key. ⌘⌥T first gives Ctrl+Alt+T, is found
// reserved and becomes Ctrl+Shift+T; ⌃⌘S gives Ctrl+Alt+S and stays.
QKeySequence chord(const QString& design) {
  if (design.isEmpty()) return {};
  bool command = false, option = false, shift = false, control = false;
  qsizetype i = 0;
  for (; i < design.size() && modifierGlyph(design[i]); ++i) {
    switch (design[i].unicode()) {
    case 0x2318: command = true; break;
    case 0x2325: option = true; break;
    case 0x21E7: shift = true; break;
    default: control = true; break;
    }
  }
  // i is the first character past the modifiers and must also be the last of the text: ⌘ alone (i
  // 1, last index 0) and ⌘AB (i 1, last index 2) both come back empty.
  if (i != design.size() - 1) return {};
  const auto key = keyOf(design[i]);
  if (!key) return {};
  Qt::KeyboardModifiers mods;
  if (command || control) mods |= Qt::ControlModifier;
  // ⌃ and ⌘ both land on Ctrl, so the pair takes Alt to stay distinct; without it ⌃⌘S would be
  // Ctrl+S, the same as ⌘S.
  if (option || (control && command)) mods |= Qt::AltModifier;
  if (shift) mods |= Qt::ShiftModifier;
  QKeySequence out(QKeyCombination(mods, Qt::Key(*key)));
  // The replacement has neither Alt nor Super, so it cannot be reserved itself and needs no second
  // check.
  if (reserved(out)) out = QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key(*key)));
  return out;
}

bool reserved(const QKeySequence& keys) {
  for (int i = 0; i < keys.count(); ++i) {
    const QKeyCombination k = keys[i];
    if (k.keyboardModifiers() & Qt::MetaModifier) return true;
    // Shift must be absent for a match, so Ctrl+Alt+Shift+T counts as free.
    if ((k.keyboardModifiers() & (Qt::ControlModifier | Qt::AltModifier)) == (Qt::ControlModifier | Qt::AltModifier) &&
        !(k.keyboardModifiers() & Qt::ShiftModifier)) {
      switch (k.key()) {
      case Qt::Key_T:
      case Qt::Key_L:
      case Qt::Key_Left:
      case Qt::Key_Right:
      case Qt::Key_Up:
      case Qt::Key_Down: return true;
      default: break;
      }
    }
  }
  return false;
}

QString shown(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size();) {
    qsizetype j = i;
    while (j < text.size() && modifierGlyph(text[j])) ++j;
    // At least one modifier is required, which leaves ordinary letters alone. In "(⌥⇧E)" i is 1
    // and j is 3, so ⌥⇧E is read and the scan goes on at 4, the closing bracket.
    if (j > i && j < text.size()) {
      const QKeySequence k = chord(text.mid(i, j - i + 1));
      if (!k.isEmpty()) {
        out += k.toString(QKeySequence::NativeText);
        i = j + 1;
        continue;
      }
    }
    // After a failed read only one character is copied, so the modifiers behind it get their own
    // try.
    out += text[i];
    ++i;
  }
  return out;
}

} // namespace ShortcutTable
