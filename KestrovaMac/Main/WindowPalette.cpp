/*
 * Builds a palette from fixed colours for the light or the dark look. Colours that several roles
 * share are chosen first, so that pairs such as Base and ToolTipBase or Highlight and Link cannot
 * drift apart; the disabled text colours are derived from the text colour at the end.
 */
#include "Main/WindowPalette.h"

namespace WindowPalette {

QPalette make(bool dark) {
  QPalette p;
  const QColor window = dark ? QColor(0x1F, 0x21, 0x24) : QColor(0xF4, 0xF5, 0xF7);
  const QColor base = dark ? QColor(0x17, 0x19, 0x1B) : QColor(0xFF, 0xFF, 0xFF);
  const QColor text = dark ? QColor(0xE8, 0xEA, 0xED) : QColor(0x1D, 0x1F, 0x22);
  const QColor button = dark ? QColor(0x2B, 0x2E, 0x32) : QColor(0xFB, 0xFB, 0xFC);
  const QColor accent = dark ? QColor(0x4C, 0x9A, 0xFF) : QColor(0x1F, 0x6F, 0xEB);
  p.setColor(QPalette::Window, window);
  p.setColor(QPalette::WindowText, text);
  p.setColor(QPalette::Base, base);
  p.setColor(QPalette::AlternateBase, dark ? QColor(0x24, 0x26, 0x2A) : QColor(0xF0, 0xF1, 0xF4));
  p.setColor(QPalette::Text, text);
  p.setColor(QPalette::Button, button);
  p.setColor(QPalette::ButtonText, text);
  p.setColor(QPalette::ToolTipBase, base);
  p.setColor(QPalette::ToolTipText, text);
  p.setColor(QPalette::Highlight, accent);
  p.setColor(QPalette::HighlightedText, Qt::white);
  p.setColor(QPalette::Link, accent);
  p.setColor(QPalette::PlaceholderText, dark ? QColor(0x8A, 0x8F, 0x96) : QColor(0x8A, 0x8F, 0x96));
  p.setColor(QPalette::Mid, dark ? QColor(0x3A, 0x3D, 0x42) : QColor(0xD0, 0xD3, 0xD8));
  p.setColor(QPalette::Midlight, dark ? QColor(0x33, 0x36, 0x3A) : QColor(0xE4, 0xE6, 0xEA));
  p.setColor(QPalette::Dark, dark ? QColor(0x10, 0x11, 0x13) : QColor(0xA0, 0xA4, 0xAA));
  p.setColor(QPalette::Light, dark ? QColor(0x40, 0x44, 0x4A) : QColor(0xFF, 0xFF, 0xFF));
  // Disabled text is the normal text colour at 38 % opacity, so it fades towards whatever lies
  // behind it. setColor() without a group writes the disabled group as well, so this loop has to
  // stay after the calls above.
  QColor dim = text;
  dim.setAlphaF(0.38);
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) p.setColor(QPalette::Disabled, role, dim);
  return p;
}

} // namespace WindowPalette
