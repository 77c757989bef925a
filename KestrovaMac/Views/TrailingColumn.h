#pragma once
// A column at the trailing edge of a document window (the inspector's): the grip on its leading
// side, where dragging towards the leading side widens it, then the panel at exactly the column's
// width, on one rounded pane kept 6 from the top and 8 from the trailing and bottom edges. Its
// owner shows and hides it, and calls fitWidth when the bound width changes.
#include "Views/ColumnGrip.h"

#include <QWidget>

#include <functional>
#include <optional>

class TrailingColumn : public QWidget {
  Q_OBJECT
public:
  // what, id: the grip's tooltip name and object name; onEnd runs after a drag and after a reset.
  TrailingColumn(QWidget* panel, ColumnGrip::Binding width, ColumnGrip::Range range, const QString& what,
                 const QString& id, std::function<void()> onEnd, QWidget* parent = nullptr);

  QWidget* panel() const { return panel_; }
  ColumnGrip* grip() const { return grip_; }
  void fitWidth();
  // The panel's width in a narrow window: at most `cap` points (none: the chosen width), never
  // less than the grip's least width. The chosen width stays as it is.
  void setCap(std::optional<int> cap);
  int least() const { return least_; }
  // The column's width beyond its panel: the grip and the margins.
  int frame() const;

protected:
  void paintEvent(QPaintEvent*) override;

private:
  QWidget* panel_;
  ColumnGrip* grip_;
  std::function<double()> width_;
  int least_;
  std::optional<int> cap_;
};
