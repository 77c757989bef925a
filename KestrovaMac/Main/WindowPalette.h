#pragma once
// The window's light and dark palettes over the Fusion style; "system" (no scheme) keeps the
// application's palette.
#include <QPalette>

namespace WindowPalette {

QPalette make(bool dark);

} // namespace WindowPalette
