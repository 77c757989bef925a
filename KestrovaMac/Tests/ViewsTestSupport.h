#pragma once
// The shared views' tests: each view is built under the light and then the dark theme (as the
// application applies it), laid out at its own size and written to build/shots/ for looking at.
#include "App/Theme.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace ViewsTest {

inline QString shots() {
  const QString dir = QStringLiteral(KESTROVA_BUILD_DIR "/shots");
  QDir().mkpath(dir);
  return dir;
}

// Runs body under each theme; the light one is back afterwards.
inline void inBothThemes(const std::function<void(bool dark, const QString& name)>& body) {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  for (const bool dark : {false, true}) {
    Theme::apply(*app, dark);
    body(dark, dark ? QStringLiteral("dark") : QStringLiteral("light"));
  }
  Theme::apply(*app, false);
}

struct Shot {
  std::unique_ptr<QWidget> sheet; // holds the view
  QImage image;
};

// The view on a window-coloured sheet with a margin, at its preferred size (or the given width),
// shown and grabbed.
inline Shot shoot(QWidget* view, const QString& file, int width = 0) {
  auto sheet = std::make_unique<QWidget>();
  sheet->setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(sheet.get());
  layout->setContentsMargins(16, 16, 16, 16);
  layout->addWidget(view);
  if (width > 0) {
    sheet->setFixedWidth(width);
    sheet->resize(width, layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : sheet->sizeHint().height());
  } else {
    sheet->adjustSize();
  }
  sheet->show();
  QApplication::processEvents();
  const QImage image = sheet->grab().toImage();
  EXPECT_TRUE(image.save(shots() + QLatin1Char('/') + file + QStringLiteral(".png"))) << file.toStdString();
  return {std::move(sheet), image};
}

} // namespace ViewsTest
