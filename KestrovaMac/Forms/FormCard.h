#pragma once
// The card a form groups one item's fields on (a member's detail, a parameter): a faint fill of
// the text colour with round corners, painted from the palette of the moment so that it follows
// the theme.
#include <QFrame>

class FormCard : public QFrame {
public:
  FormCard(const QString& name, QWidget* parent);

protected:
  void paintEvent(QPaintEvent* event) override;
};
