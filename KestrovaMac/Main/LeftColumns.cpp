/*
 * Lays out the two left columns by a pure calculation followed by widget work. The static fit
 * turns the model's choices, the room and the insisted side into a Fit; refit compares it with
 * shown_ and either rebuilds the row, when a column opens or folds, or just sets new widths. Grips
 * and strips write to the model, whose signals lead back to refit, so the narrowing itself is
 * never written back. The room and the insistence are kept here, not in the model.
 */
#include "Main/LeftColumns.h"

#include "Views/ShortcutTable.h"
#include "Views/ColumnGrip.h"
#include "Views/FoldedColumn.h"
#include "Views/Glyph.h"
#include "Views/Look.h"

#include "Window/AppModel.h"

#include "KestrovaServer/Words.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// The standard separator between a folded strip and what follows, inset at both ends.
class Separator : public QWidget {
public:
  explicit Separator(QWidget* parent) : QWidget(parent) { setFixedWidth(1); }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(QRectF(0, 12, 1, height() - 24), Look::primary(this, 0.12));
  }
};

ColumnGrip::Range range(const double (&r)[3]) { return {r[0], r[1], r[2]}; }

} // namespace

namespace {
// The panel's fixed parts: its leading margin, a grip after an open column, a folded strip and
// the separator after the folded navigator.
constexpr int margin = 8, grip = 9, strip = 28, separator = 1;
} // namespace

// Must add up to what rebuild puts in the row, or fit would decide on a wrong total. With both
// columns open at 270 and 300 it is 8 + 279 + 309 = 596; with both folded, 8 + 29 + 28 = 65.
int LeftColumns::widthOf(const Fit& f) {
  return margin + (f.navigator ? f.navigatorWidth + grip : strip + separator) + (f.list ? f.listWidth + grip : strip);
}

LeftColumns::Fit LeftColumns::fit(std::optional<int> room, bool navigatorShown, double navigatorWidth, bool listShown,
                                  double listWidth, std::optional<Side> insisted) {
  const int chosen[2] = {int(std::lround(navigatorWidth)), int(std::lround(listWidth))};
  const int least[2] = {int(navigatorRange[0]), int(listRange[0])};
  Fit f{navigatorShown, listShown, chosen[0], chosen[1]};
  if (!room || widthOf(f) <= *room) return f;
  // Narrower, alike, down to the least widths.
  int* widths[2] = {&f.navigatorWidth, &f.listWidth};
  const bool open[2] = {f.navigator, f.list};
  int over = widthOf(f) - *room;
  // The second pass hands on what a column at its least width could not give. With 210 and 300 in
  // a room of 476, 60 is too much: the navigator gives 10 and the list 30, then the list alone
  // gives the remaining 20, ending at 200 and 250.
  for (int pass = 0; pass < 2 && over > 0; ++pass) {
    const int sharing = int(open[0] && *widths[0] > least[0]) + int(open[1] && *widths[1] > least[1]);
    if (sharing == 0) break;
    // Rounded up so that an odd excess is used up within the pass; the min with over below stops
    // the last column from giving a point too many. An excess of 5 splits into 3 and 2.
    const int each = (over + sharing - 1) / sharing;
    for (int i = 0; i < 2; ++i) {
      if (!open[i] || *widths[i] <= least[i]) continue;
      const int taken = std::min({each, over, *widths[i] - least[i]});
      *widths[i] -= taken;
      over -= taken;
    }
  }
  if (widthOf(f) <= *room) return f;
  // Then one column folds (the list, or the one not insisted on); the other takes the room left.
  const int keep = insisted == Side::list ? 1 : insisted == Side::navigator ? 0 : (open[0] ? 0 : 1);
  bool* shown[2] = {&f.navigator, &f.list};
  if (*shown[1 - keep]) *shown[1 - keep] = false;
  if (*shown[keep]) {
    *widths[keep] = least[keep];
    *widths[keep] = std::clamp(least[keep] + *room - widthOf(f), least[keep], chosen[keep]);
    // An insisted column stays open even where its least width is too wide for the room; without
    // insistence the last open column folds as well.
    if (widthOf(f) <= *room || insisted) return f;
    *shown[keep] = false;
  }
  return f;
}

LeftColumns::LeftColumns(AppModel& model, Column navigator, Column list, QWidget* parent)
    : QWidget(parent), model_(model), navigator_(std::move(navigator)), list_(std::move(list)) {
  setObjectName(QStringLiteral("column.left"));
  row_ = new QHBoxLayout(this);
  row_->setContentsMargins(8, 6, 0, 8);
  row_->setSpacing(0);
  for (auto signal : {&AppModel::navigatorShownChanged, &AppModel::listShownChanged, &AppModel::navigatorWidthChanged,
                      &AppModel::listWidthChanged})
    connect(&model_, signal, this, &LeftColumns::refit);
  shown_ = fitNow();
  rebuild();
}

LeftColumns::Fit LeftColumns::fitNow() const {
  // Reads the model afresh, so a width or fold changed there counts at the next call.
  return fit(room_, model_.navigatorShown(), model_.navigatorWidth(), model_.listShown(), model_.listWidth(), insisted_);
}

int LeftColumns::foldedWidth() const {
  // A room of 0 forces the narrowest outcome: 65 with nothing insisted, or 245 with an open
  // navigator insisted on, which stays at 200 beside the folded list.
  return widthOf(fit(0, model_.navigatorShown(), model_.navigatorWidth(), model_.listShown(), model_.listWidth(), insisted_));
}

void LeftColumns::setRoom(std::optional<int> room) {
  if (room == room_) return;
  room_ = room;
  // With room enough for what the person chose, a column opened in a narrow window is no longer
  // anything special.
  if (insisted_ && fit(room_, model_.navigatorShown(), model_.navigatorWidth(), model_.listShown(), model_.listWidth()) ==
                       fit(std::nullopt, model_.navigatorShown(), model_.navigatorWidth(), model_.listShown(), model_.listWidth()))
    insisted_.reset();
  refit();
}

void LeftColumns::refit() {
  const Fit next = fitNow();
  // Widths are left out of this test on purpose: dragging a grip changes the model's width, and a
  // rebuild then would replace the very grip being dragged.
  const bool opened = next.navigator != shown_.navigator || next.list != shown_.list;
  shown_ = next;
  if (opened) rebuild(); // the strip or button that was clicked retires, it is not deleted at once
  else fitWidths();
}

void LeftColumns::fitWidths() {
  if (navigatorView_) navigatorView_->setFixedWidth(shown_.navigatorWidth);
  if (listView_) listView_->setFixedWidth(shown_.listWidth);
}

void LeftColumns::rebuild() {
  // takeAt hands the item to the caller, and deleting a layout item does not delete its widget,
  // hence the two separate steps.
  while (QLayoutItem* item = row_->takeAt(0)) {
    if (QWidget* w = item->widget()) Look::retire(w);
    delete item;
  }
  // Cleared before the new row is made, because fitWidths skips a null view and a folded column
  // gets none.
  navigatorView_ = listView_ = nullptr;
  shown_ = fitNow();
  AppModel* model = &model_;
  // A strip opens its column: in a narrow window this column, not the other, gets the room.
  auto open = [this, model](Side side) {
    // Set before the model is changed, since its signal may run refit at once and fit must already
    // know which column to favour.
    insisted_ = side;
    if (side == Side::navigator) model->setNavigatorShown(true);
    else model->setListShown(true);
    // Needed when the column was folded just for lack of room: the model already has it as shown,
    // so no change signal can be counted on.
    refit();
  };
  auto keep = [model] { model->keepColumnWidths(); };

  if (shown_.navigator) {
    navigatorView_ = navigator_ ? navigator_(model_) : new QWidget;
    navigatorView_->setParent(this);
    row_->addWidget(navigatorView_);
    row_->addWidget(new ColumnGrip({[model] { return model->navigatorWidth(); },
                                    [model](double w) { model->setNavigatorWidth(w); }},
                                   range(navigatorRange), L(QStringLiteral("탐색 칸")),
                                   QStringLiteral("column.navigator.resize"), false, false, keep, this));
  } else {
    row_->addWidget(new FoldedColumn(L(QStringLiteral("탐색")), symbol(QStringLiteral("sidebar.left")),
                                     ShortcutTable::shown(L(QStringLiteral("탐색 칸 펼치기 — 최근 연 파일 · 모델 · 찾기 (⌃⌘1)"))),
                                     QStringLiteral("column.navigator.open"),
                                     [open] { open(Side::navigator); }, this));
    row_->addWidget(new Separator(this));
  }

  if (shown_.list) {
    listView_ = list_ ? list_(model_) : new QWidget;
    listView_->setParent(this);
    row_->addWidget(listView_);
    row_->addWidget(new ColumnGrip({[model] { return model->listWidth(); }, [model](double w) { model->setListWidth(w); }},
                                   range(listRange), L(QStringLiteral("다이어그램 목록")),
                                   QStringLiteral("column.list.resize"), true, false, keep, this));
  } else {
    row_->addWidget(new FoldedColumn(L(QStringLiteral("다이어그램")), symbol(QStringLiteral("rectangle.3.group")),
                                     ShortcutTable::shown(L(QStringLiteral("다이어그램 목록 펼치기 (⌃⌘2)"))), QStringLiteral("column.list.open"),
                                     [open] { open(Side::list); }, this));
  }
  fitWidths();
}

void LeftColumns::paintEvent(QPaintEvent*) {
  // The panel: one rounded pane behind both columns.
  QPainter p(this);
  // The same margins as the row's contents, so the pane ends where the columns do; change both
  // together.
  const QRectF pane = QRectF(rect()).marginsRemoved(QMarginsF(8, 6, 0, 8));
  Look::sidePane(p, this, pane);
}
