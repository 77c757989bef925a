#include "Forms/FormCard.h"

FormCard::FormCard(const QString& name, QWidget* parent) : QFrame(parent) {
  setObjectName(name);
  QColor fill = palette().color(QPalette::WindowText);
  fill.setAlphaF(0.04);
  setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 6px; }").arg(name, fill.name(QColor::HexArgb)));
}
