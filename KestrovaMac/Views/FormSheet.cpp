/*
 * Supplies the shared top and bottom of small dialogs. Call column() first, add the form's own
 * rows to the layout it returns, then call buttons(), which appends its row at the end.
 */
#include "Views/FormSheet.h"

#include "KestrovaServer/Words.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace FormSheet {

QVBoxLayout* column(QDialog* sheet, const QString& title) {
  // Constructed on the sheet, the layout becomes its top-level layout and gives the widgets added
  // to it their parent.
  auto* column = new QVBoxLayout(sheet);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(10);
  auto* label = new QLabel(title);
  QFont font = label->font();
  font.setPixelSize(17);
  font.setBold(true);
  label->setFont(font);
  column->addWidget(label);
  return column;
}

QPushButton* buttons(QDialog* sheet, QVBoxLayout* column, const QString& prefix, const QString& label, const QString& action) {
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  auto* cancel = new QPushButton(L(QStringLiteral("취소")));
  cancel->setObjectName(prefix + QStringLiteral(".cancel"));
  // Return belongs to the default button alone, even while it is off.
  cancel->setAutoDefault(false);
  auto* ok = new QPushButton(label);
  ok->setObjectName(prefix + QLatin1Char('.') + action);
  ok->setDefault(true);
  row->addWidget(cancel);
  row->addWidget(ok);
  column->addLayout(row);
  QObject::connect(cancel, &QPushButton::clicked, sheet, &QDialog::reject);
  // Only Cancel is connected here; the caller connects this button and decides when it is enabled.
  return ok;
}

} // namespace FormSheet
