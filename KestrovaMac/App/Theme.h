#pragma once
// The application's look: the Fusion style with our light and dark palettes. "system" follows the
// desktop's colour-scheme preference; "light" and "dark" are fixed.
#include <QPalette>
#include <QString>

#include <optional>

class QApplication;

namespace Theme {

QPalette light();
QPalette dark();
// Whether to draw dark for the theme setting ("system", "light", "dark") and the desktop's
// preference (none when the desktop states none).
bool isDark(const QString& setting, std::optional<bool> desktopDark);
// Fusion (buttons with room around their text) with the palette of that choice.
void apply(QApplication& app, bool dark);

} // namespace Theme
