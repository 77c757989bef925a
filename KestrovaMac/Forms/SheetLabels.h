#pragma once
// The few label styles the forms and sheets share: a sheet's title, bold headings, and the
// secondary text of subtitles, hints and notes.
class QLabel;
class QString;
class QWidget;

namespace SheetLabels {

QLabel* title(const QString& text, QWidget* parent);
QLabel* bold(const QString& text, QWidget* parent);
QLabel* secondary(const QString& text, QWidget* parent);
// Secondary and a size smaller, for captions.
QLabel* caption(const QString& text, QWidget* parent);

} // namespace SheetLabels
