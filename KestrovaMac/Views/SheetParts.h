#pragma once
// Pieces the account's list sheets (API keys, administration, member picker) build alike: the
// band's spinner, the foot with its close button, a paged list in a card, the empty line, a
// symbol on a faint disc, dimming, and emptying a rebuilt column.
#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

class Card;
class Pager;
class QDialog;
class QLabel;
class QProgressBar;
class QVBoxLayout;
class SheetFoot;

namespace SheetParts {

// The band's small busy bar, hidden.
QProgressBar* spinner(const QString& name);
// The foot with one close button (Escape closes too).
SheetFoot* closeFoot(QDialog* sheet, const QString& name);
// The card's box holds a scrolling column of rows above a divider and the pager, taking the
// card's height. rows receives the column.
void pagedList(Card* card, QVBoxLayout*& rows, Pager* pager);
// The card's content takes the card's whole width (a card lays it out at its own width).
void fullWidth(Card* card, QWidget* content);
// The sheet's body: a column (20 px margins, 18 px apart) scrolling vertically, added to root
// with all the height left.
QVBoxLayout* scrolledColumn(QVBoxLayout* root);
// A secondary, centred line for an empty list.
QLabel* emptyLine(const QString& text, const QString& name, int margin);
// A divider indented from the leading edge.
QWidget* insetRule(int inset);
// Takes every widget out of the column (deleted later) and the spacing with it.
void clear(QVBoxLayout* column);
void dim(QWidget* widget, double opacity);

// A symbol in a colour on a disc of the same colour, faint.
class SymbolDisc : public QWidget {
  Q_OBJECT
public:
  SymbolDisc(QString symbol, QColor color, double symbolSize, double discOpacity, QWidget* parent = nullptr);

protected:
  void paintEvent(QPaintEvent*) override;

private:
  QString symbol_;
  QColor color_;
  double size_;
  double opacity_;
};

} // namespace SheetParts
