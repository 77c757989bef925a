#pragma once
// The one font construction for scene text. The core measures names through the bridge and the
// renderer draws them; both must build their fonts here so that measured and drawn widths agree.
#include <QFont>
#include <QString>

class QPaintDevice;

namespace SceneFont {

// The family every scene text is set in.
QString family();
// The font for a size in points and a style; a size of 0 or less is the application font's size.
// Unhinted, so that widths scale linearly with every zoom.
QFont make(double size, bool bold, bool italic);
// A 72 dpi device of this thread: fonts bound to it have one pixel per point, that is one pixel
// per scene unit, whatever device the text is drawn on later.
QPaintDevice* device();
// make() bound to device().
QFont makeForScene(double size, bool bold, bool italic);

} // namespace SceneFont
