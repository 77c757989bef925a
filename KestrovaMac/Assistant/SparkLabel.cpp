/*
 * Puts an icon and a text label in one row; the icon is a private widget that asks for the accent
 * colour at each paint instead of storing it, so a repaint picks up the current colour.
 */
#include "Assistant/SparkLabel.h"

#include "Views/Glyph.h"
#include "Views/Look.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {

// The symbol alone, repainted in the accent colour whatever colours the icon set gives it.
class AccentSymbol : public QWidget {
public:
  AccentSymbol(QString name, int size, QWidget* parent) : QWidget(parent), name_(std::move(name)) { setFixedSize(size, size); }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    Look::symbol(p, symbol(name_), QRectF(rect()), Look::accent(this));
  }

private:
  QString name_;
};

} // namespace

SparkLabel::SparkLabel(const QString& symbolName, const QString& title, const QFont& font, QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(5);
  // pixelSize() is -1 for a font sized in points, which then gets a 15 px symbol; a 13 px font
  // gives 15 px too.
  const int size = font.pixelSize() > 0 ? font.pixelSize() + 2 : 15;
  row->addWidget(new AccentSymbol(symbolName, size, this), 0, Qt::AlignVCenter);
  title_ = new QLabel(title, this);
  title_->setFont(font);
  row->addWidget(title_, 0, Qt::AlignVCenter);
}
