#pragma once
// Texts name key chords with the design's glyphs (⌘Z, ⇧⌘O). The application installs how a chord
// is written on this desktop, and every text L() picks that holds a glyph is shown through it.
// Without one (the server, unit tests) texts stay as written.
#include <QString>

namespace Words {

using KeyNames = QString (*)(const QString&);
void setKeyNames(KeyNames names);

} // namespace Words
