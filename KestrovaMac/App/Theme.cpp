/*
 * Builds the light and dark palettes from short colour lists and puts one of them on the
 * application with the Fusion style. Each list goes through build(), which spreads its colours
 * over the palette roles and derives the bevel shades, so both looks follow the same mapping.
 * isDark() makes the choice and apply() carries it out; no state is kept here.
 */
#include "App/Theme.h"

#include "App/RoomyStyle.h"

#include <QApplication>
#include <QStyleFactory>

namespace Theme {

namespace {

struct Colors {
  QColor window, base, alternate, text, secondary, button, highlight, highlightedText, link, tooltip, mid;
  QColor disabledText;
};

QPalette build(const Colors& c) {
  QPalette p;
  p.setColor(QPalette::Window, c.window);
  p.setColor(QPalette::WindowText, c.text);
  p.setColor(QPalette::Base, c.base);
  p.setColor(QPalette::AlternateBase, c.alternate);
  p.setColor(QPalette::Text, c.text);
  p.setColor(QPalette::PlaceholderText, c.secondary);
  p.setColor(QPalette::Button, c.button);
  p.setColor(QPalette::ButtonText, c.text);
  p.setColor(QPalette::BrightText, Qt::white);
  p.setColor(QPalette::Highlight, c.highlight);
  p.setColor(QPalette::HighlightedText, c.highlightedText);
  p.setColor(QPalette::Link, c.link);
  p.setColor(QPalette::LinkVisited, c.link);
  p.setColor(QPalette::ToolTipBase, c.tooltip);
  p.setColor(QPalette::ToolTipText, c.text);
  p.setColor(QPalette::Mid, c.mid);
  // The bevel shades are scaled from the button and mid colours: lighter(115) multiplies the
  // brightness by 1.15, so the dark button's 58 (0x3A) becomes about 67, and darker(130) divides
  // it by 1.3.
  p.setColor(QPalette::Light, c.button.lighter(115));
  p.setColor(QPalette::Midlight, c.button.lighter(105));
  p.setColor(QPalette::Dark, c.mid.darker(130));
  p.setColor(QPalette::Shadow, QColor(0, 0, 0, 90));
  // The calls above set a role for every colour group at once, so the disabled colours have to
  // come after them or they would be overwritten.
  for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    p.setColor(QPalette::Disabled, role, c.disabledText);
  }
  p.setColor(QPalette::Disabled, QPalette::Highlight, c.mid);
  return p;
}

} // namespace

QPalette light() {
  return build({.window = QColor(0xF5, 0xF5, 0xF7),
                .base = Qt::white,
                .alternate = QColor(0xF4, 0xF5, 0xF7),
                .text = QColor(0x1D, 0x1D, 0x1F),
                .secondary = QColor(0x6E, 0x6E, 0x73),
                .button = QColor(0xFC, 0xFC, 0xFD),
                .highlight = QColor(0x0A, 0x6C, 0xF0),
                .highlightedText = Qt::white,
                .link = QColor(0x0A, 0x64, 0xD8),
                .tooltip = QColor(0xFF, 0xFF, 0xFF),
                .mid = QColor(0xC7, 0xC7, 0xCC),
                .disabledText = QColor(0xA1, 0xA1, 0xA6)});
}

QPalette dark() {
  return build({.window = QColor(0x1E, 0x1F, 0x22),
                .base = QColor(0x26, 0x27, 0x2B),
                .alternate = QColor(0x2C, 0x2D, 0x31),
                .text = QColor(0xEC, 0xEC, 0xEE),
                .secondary = QColor(0x9A, 0x9A, 0xA0),
                .button = QColor(0x34, 0x35, 0x3A),
                .highlight = QColor(0x2F, 0x81, 0xF7),
                .highlightedText = Qt::white,
                .link = QColor(0x5A, 0xA2, 0xFF),
                .tooltip = QColor(0x30, 0x31, 0x36),
                .mid = QColor(0x48, 0x49, 0x4F),
                .disabledText = QColor(0x6A, 0x6A, 0x70)});
}

bool isDark(const QString& setting, std::optional<bool> desktopDark) {
  if (setting == QLatin1String("dark")) return true;
  if (setting == QLatin1String("light")) return false;
  // Any setting other than the two fixed ones ends here, and a desktop without a preference gives
  // light.
  return desktopDark.value_or(false);
}

void apply(QApplication& app, bool dark) {
  // RoomyStyle takes ownership of the Fusion style and the application of RoomyStyle, so neither
  // is deleted here.
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) app.setStyle(new RoomyStyle(fusion));
  // The parameter hides the function of the same name, hence the qualified call.
  app.setPalette(dark ? Theme::dark() : Theme::light());
}

} // namespace Theme
