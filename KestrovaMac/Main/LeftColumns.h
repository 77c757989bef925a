#pragma once
// The left side of a document window: the navigator and diagram-list columns, each open at its
// width with a grip at its edge, or folded into a narrow strip. Which columns are open and their
// widths live in the window model; this panel reads them and writes them back. In a narrow window
// the panel gives way first: its columns narrow to their least widths, then fold, for this showing
// only (what the person chose stays in the model).
#include <QWidget>

#include <functional>
#include <optional>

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

  // What the panel shows in a given room: which columns are open, at which widths.
  struct Fit {
    bool navigator = false, list = false;
    int navigatorWidth = 0, listWidth = 0;
    bool operator==(const Fit&) const = default;
  };
  enum class Side { navigator, list };
  // The fit for `room` points (none: no limit): the chosen widths when they fit; else both open
  // columns narrowed alike down to their least widths; else the list folded, then the navigator
  // too. A column the person folded stays folded. A column the person opened from its strip while
  // the room was short (`insisted`) stays open at the width the room leaves, at least its least
  // width, and the other one folds first.
  static Fit fit(std::optional<int> room, bool navigatorShown, double navigatorWidth, bool listShown, double listWidth,
                 std::optional<Side> insisted = std::nullopt);
  // The panel's width for a fit.
  static int widthOf(const Fit& fit);
  // The room the window leaves the panel; the panel follows at once.
  void setRoom(std::optional<int> room);
  // The panel's width with no room at all: its columns folded, but one the person insisted on.
  int foldedWidth() const;

protected:
  void paintEvent(QPaintEvent*) override;

private:
  void rebuild();
  void fitWidths();
  Fit fitNow() const;
  void refit();

  AppModel& model_;
  Column navigator_, list_;
  QHBoxLayout* row_;
  QWidget* navigatorView_ = nullptr;
  QWidget* listView_ = nullptr;
  std::optional<int> room_;
  std::optional<Side> insisted_;
  Fit shown_;
};
