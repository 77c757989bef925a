#pragma once
// The frame of the small form sheets (new diagram, rename diagram): a column with 20 px margins
// and 10 px between rows under a bold title, and at its foot Cancel (Escape) and the default
// button at the trailing end.
#include <QString>

class QDialog;
class QPushButton;
class QVBoxLayout;

namespace FormSheet {
QVBoxLayout* column(QDialog* sheet, const QString& title);
// Adds the buttons; Cancel ("<prefix>.cancel") rejects the sheet. Gives the default button,
// named "<prefix>.<action>".
QPushButton* buttons(QDialog* sheet, QVBoxLayout* column, const QString& prefix, const QString& label, const QString& action);
} // namespace FormSheet
