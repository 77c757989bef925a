/*
 * Lays out the navigator and the list side by side, each either open with a grip after it or
 * folded into a strip with a button. The panel keeps no state of its own about this: grips and
 * buttons write to the model, and the model's signals lead back here. A change in what is shown
 * rebuilds the whole row, while a change of width only resizes the open columns, so a grip is not
 * replaced while it is being dragged.
 */
#include "Views/LeftColumns.h"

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

namespace {

// The standard separator between a folded strip and what follows, inset at both ends.
class Separator : public QWidget {
public:
  explicit Separator(QWidget* parent) : QWidget(parent) { setFixedWidth(1); }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // Inset by 12 px at each end: in a height of 100 the line runs from 12 to 88.
    p.fillRect(QRectF(0, 12, 1, height() - 24), Look::primary(this, 0.12));
  }
};

ColumnGrip::Range range(const double (&r)[3]) { return {r[0], r[1], r[2]}; }

} // namespace

LeftColumns::LeftColumns(AppModel& model, Column navigator, Column list, QWidget* parent)
    : QWidget(parent), model_(model), navigator_(std::move(navigator)), list_(std::move(list)) {
  setObjectName(QStringLiteral("column.left"));
  row_ = new QHBoxLayout(this);
  row_->setContentsMargins(8, 6, 0, 8);
  row_->setSpacing(0);
  connect(&model_, &AppModel::navigatorShownChanged, this, &LeftColumns::rebuild);
  connect(&model_, &AppModel::listShownChanged, this, &LeftColumns::rebuild);
  connect(&model_, &AppModel::navigatorWidthChanged, this, &LeftColumns::fitWidths);
  connect(&model_, &AppModel::listWidthChanged, this, &LeftColumns::fitWidths);
  rebuild();
}

void LeftColumns::fitWidths() {
  // A folded column has a null view here and is skipped. Model widths are fractional, widget
  // widths are whole pixels.
  if (navigatorView_) navigatorView_->setFixedWidth(int(std::lround(model_.navigatorWidth())));
  if (listView_) listView_->setFixedWidth(int(std::lround(model_.listWidth())));
}

// Toggling one column makes both anew, so the column functions must return a new, non-null widget
// on each call; the previous one is deleted.
void LeftColumns::rebuild() {
  while (QLayoutItem* item = row_->takeAt(0)) {
    // The click that led here may come from a button in this very row, so its widget must outlive
    // the call.
    if (QWidget* w = item->widget()) Look::retire(w);
    delete item;
  }
  // The old views are on their way to deletion, and fitWidths must not reach them.
  navigatorView_ = listView_ = nullptr;
  AppModel* model = &model_;
  auto keep = [model] { model->keepColumnWidths(); };

  if (model_.navigatorShown()) {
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
                                     [model] { model->setNavigatorShown(true); }, this));
    row_->addWidget(new Separator(this));
  }

  if (model_.listShown()) {
    listView_ = list_ ? list_(model_) : new QWidget;
    listView_->setParent(this);
    row_->addWidget(listView_);
    row_->addWidget(new ColumnGrip({[model] { return model->listWidth(); }, [model](double w) { model->setListWidth(w); }},
                                   range(listRange), L(QStringLiteral("다이어그램 목록")),
                                   QStringLiteral("column.list.resize"), true, false, keep, this));
  } else {
    row_->addWidget(new FoldedColumn(L(QStringLiteral("다이어그램")), symbol(QStringLiteral("rectangle.3.group")),
                                     ShortcutTable::shown(L(QStringLiteral("다이어그램 목록 펼치기 (⌃⌘2)"))), QStringLiteral("column.list.open"),
                                     [model] { model->setListShown(true); }, this));
  }
  fitWidths();
}

void LeftColumns::paintEvent(QPaintEvent*) {
  // The panel: one rounded pane behind both columns.
  QPainter p(this);
  // These margins repeat those of the row layout, so the pane ends exactly where the columns do.
  const QRectF pane = QRectF(rect()).marginsRemoved(QMarginsF(8, 6, 0, 8));
  Look::sidePane(p, this, pane);
}
