#pragma once
// The desktop's clipboard as the window's copy commands fill it. Each call replaces the whole
// content at once, so a failed copy never leaves the clipboard emptied.
#include <QByteArray>
#include <QString>

class QClipboard;

namespace SystemClipboard {

inline const char* pngType = "image/png";
inline const char* svgType = "image/svg+xml";

// The application's clipboard, fetched once.
QClipboard& board();
void putPng(const QByteArray& png);
// The SVG text as plain text and as SVG bytes (UTF-8).
void putSvg(const QString& svg);
void putText(const QString& text);

} // namespace SystemClipboard
