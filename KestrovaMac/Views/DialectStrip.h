#pragma once
// The strip of the three SQL dialects, each with its tinted drum; buttons "<prefix>.<id>".
#include "Views/SegStrip.h"

class DialectStrip : public SegStrip {
  Q_OBJECT
public:
  DialectStrip(const QString& selection, std::function<void(const QString&)> pick = {}, QWidget* parent = nullptr,
               const QString& prefix = QStringLiteral("dialect"));
};
