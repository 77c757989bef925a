#pragma once
// Paints a prepared scene into a QPainter. The only drawing code for scenes: the canvas, the
// pictures, printing and the palette icons all come through here. It keeps no state.
//
// The caller sets the painter up so that its user space is the scene plane (y down) with whatever
// scale and scroll the destination needs, and paints the paper itself when it wants one. Each tile
// is drawn between save() and restore(), so the painter's state is as it was afterwards. Any
// thread may draw any number of scenes at once, each painter used by one thread.
#include <QRectF>
#include <QSet>

class PreparedScene;
class QPainter;

namespace Renderer {

// Draws the scene copies × copies times, repeated right and down by the box's size (1 is what
// every caller but a tiling test passes; 0 or less draws nothing). `visible` is the part of the
// scene plane the destination shows: tiles it does not meet and items whose bounds do not meet it
// are skipped. Items owned by a shape position in `skipping` are left out. Text lines whose
// height on the device would be below `minTextPixels` are left out too: the canvas, zoomed far
// out, gains nothing from thousands of unreadable specks (0, the default, draws every line).
void draw(const PreparedScene& scene, QPainter& painter, const QRectF& visible, int copies,
          const QSet<qint64>& skipping = {}, double minTextPixels = 0);

// Whether two rectangles meet, edges included, whichever way their sizes point.
bool meets(const QRectF& a, const QRectF& b);

} // namespace Renderer
