#pragma once
// The left side of a document window: the navigator and diagram-list columns, each open at its
// width with a grip at its edge, or folded into a narrow strip. Which columns are open and their
// widths live in the window model; this panel reads them and writes them back.
#include <QWidget>

#include <functional>

class AppModel;
class QHBoxLayout;

class LeftColumns : public QWidget {
  Q_OBJECT
public:
  // The two columns' contents are made by their owners; the panel frames them.
  using Column = std::function<QWidget*(AppModel&)>;
  LeftColumns(AppModel& model, Column navigator, Column list, QWidget* parent = nullptr);

  // The navigator's and the list's grip ranges: min, ideal, max.
  static constexpr double navigatorRange[3] = {200, 270, 480};
  static constexpr double listRange[3] = {200, 300, 520};

protected:
  void paintEvent(QPaintEvent*) override;

private:
  void rebuild();
  void fitWidths();

  AppModel& model_;
  Column navigator_, list_;
  QHBoxLayout* row_;
  QWidget* navigatorView_ = nullptr;
  QWidget* listView_ = nullptr;
};
