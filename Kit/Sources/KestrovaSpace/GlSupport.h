#pragma once
// Whether this process can draw the 3D views with OpenGL 3.3 core, and the surface format they
// ask for. Platforms without windows (offscreen, minimal) never can: a GL widget there crashes.
#include <QSurfaceFormat>

class QWidget;

namespace KestrovaSpace {

// Tried once per process (a context of the format is made and asked for its version).
bool glAvailable();
// OpenGL 3.3 core with a depth buffer; multisampled unless the renderer is a software one.
QSurfaceFormat glFormat();
// Asks the view for its next frame, `sinceFrame` seconds after the last one began: at once when a
// sixtieth of a second has passed, else when it will have (no swap interval paces a virtual
// X server, and a frame loop must not take a whole core there).
void nextFrame(QWidget& view, double sinceFrame);

} // namespace KestrovaSpace
