#pragma once
// The header band of a side column (navigator, diagram list, inspector): 50 high at the top of
// the column's stack, its row inset 8 on both sides. Returns the row for the band's controls.
class QBoxLayout;
class QHBoxLayout;
class QWidget;

QHBoxLayout* columnBand(QWidget* column, QBoxLayout* stack);
