#pragma once
// A round avatar: the first letter of a person's name on a colour drawn from a stable seed, so
// the same person has the same colour in every list.
#include <QColor>
#include <QWidget>

namespace InitialRules {
// The first user-perceived character of the name trimmed of spaces and tabs, upper-cased; "?"
// for a blank name.
QString letter(const QString& name);
// djb2 over the seed's UTF-8 bytes, 32-bit wrapping.
quint32 hash(const QString& seed);
// The hue in [0, 1): 341/360 for an empty seed, else (hash mod 360) / 360.
double hue(const QString& seed);
QColor color(const QString& seed);
} // namespace InitialRules

class Initial : public QWidget {
  Q_OBJECT
public:
  Initial(QString name, QString seed, double size, QWidget* parent = nullptr);

  QString letter() const { return InitialRules::letter(name_); }
  QColor color() const { return InitialRules::color(seed_); }
  // The letter's font size: 0.44 of the diameter.
  double letterSize() const { return size_ * 0.44; }
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent*) override;

private:
  QString name_;
  QString seed_;
  double size_;
};
