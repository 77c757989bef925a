/*
 * Fills the clipboard by building one QMimeData per copy and handing it over whole. The clipboard
 * takes ownership of that object, so it is not deleted here.
 */
#include "Edit/SystemClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace SystemClipboard {

QClipboard& board() {
  // The pointer is fetched on the first call, which therefore needs a running QGuiApplication.
  static QClipboard* const clipboard = QGuiApplication::clipboard();
  return *clipboard;
}

void putPng(const QByteArray& png) {
  auto* data = new QMimeData;
  data->setData(QString::fromLatin1(pngType), png);
  board().setMimeData(data);
}

void putSvg(const QString& svg) {
  auto* data = new QMimeData;
  data->setText(svg);
  data->setData(QString::fromLatin1(svgType), svg.toUtf8());
  board().setMimeData(data);
}

void putText(const QString& text) {
  auto* data = new QMimeData;
  data->setText(text);
  board().setMimeData(data);
}

} // namespace SystemClipboard
