#pragma once
// The thin rule between parts of a sheet or rows of a list, optionally inset from the leading edge.
class QWidget;

QWidget* divider(int inset = 0);
