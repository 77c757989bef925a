// The account's roads run widgets: a QApplication in the Fusion style, as the application uses.
#include "AccountRoad.h"

#include <QStyle>
#include <QStyleFactory>

// Saves the widget twice, so the name "notice-banner" gives notice-banner-light.png and
// notice-banner-dark.png in the build's shots folder.
void AccountRoad::shots(QWidget& w, const QString& name) {
  const QString folder = QStringLiteral(KESTROVA_BUILD_DIR "/shots");
  QDir().mkpath(folder);
  const QPalette light = QApplication::style()->standardPalette();
  QPalette dark;
  dark.setColor(QPalette::Window, QColor(30, 32, 38));
  dark.setColor(QPalette::WindowText, QColor(232, 234, 240));
  dark.setColor(QPalette::Base, QColor(40, 44, 54));
  dark.setColor(QPalette::AlternateBase, QColor(48, 52, 62));
  dark.setColor(QPalette::Text, QColor(232, 234, 240));
  dark.setColor(QPalette::Button, QColor(52, 56, 66));
  dark.setColor(QPalette::ButtonText, QColor(232, 234, 240));
  dark.setColor(QPalette::Highlight, QColor(64, 132, 244));
  dark.setColor(QPalette::HighlightedText, Qt::white);
  dark.setColor(QPalette::PlaceholderText, QColor(150, 156, 170));
  dark.setColor(QPalette::Link, QColor(120, 170, 255));
  dark.setColor(QPalette::Mid, QColor(70, 74, 84));
  // The two-argument setColor fills every colour group, so these Disabled shades must come after
  // it or they would be overwritten.
  dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(120, 124, 134));
  dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 124, 134));
  for (const auto& [suffix, palette] : {std::pair{QStringLiteral("light"), light}, std::pair{QStringLiteral("dark"), dark}}) {
    w.setPalette(palette);
    // findChildren goes down the whole tree, so a child with a palette of its own changes too.
    for (QWidget* child : w.findChildren<QWidget*>()) child->setPalette(palette);
    QApplication::processEvents();
    // A folder that could not be made shows up here as a failed save, and the loop still goes on.
    EXPECT_TRUE(w.grab().save(folder + QLatin1Char('/') + name + QLatin1Char('-') + suffix + QStringLiteral(".png")));
  }
  // Leaves the style's standard palette set on each widget, not whatever palette it had before.
  w.setPalette(light);
  for (QWidget* child : w.findChildren<QWidget*>()) child->setPalette(light);
}

int main(int argc, char** argv) {
  // Must precede the QApplication, which picks its platform plugin when constructed; a non-empty
  // value from the environment wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
