#pragma once
// The file panels and questions a window model asks through its `asks`: open and save panels
// (QFileDialog), the first-save choice and the unsaved-edits question (QMessageBox), each modal
// over the window that asks.
#include "Window/WindowHooks.h"

class QWidget;

namespace WindowPanels {

// The window's panels, parented to `window` (which outlives the model's asks).
WindowAsks asks(QWidget* window);

// The open panel's name filters: project files, signed files, model files, then everything.
QStringList openFilters();
// The picture panel's name filter: PNG, JPEG and GIF pictures.
QStringList pictureFilters();
// The save panel's name filters for the allowed extensions (without dot), in their order.
QStringList saveFilters(const QStringList& extensions);
// The chosen file with the first allowed extension added when it carries none of them.
QString withExtension(const QString& path, const QString& chosenFilter, const QStringList& extensions);

} // namespace WindowPanels
