/*
 * Builds the navigator column and ties its tab bar and page stack to the window model's
 * `navigator` value. A tab click only sets that value; the bar and the pages move when
 * navigatorChanged comes back, so a change made elsewhere takes the same path.
 */
#include "Navigator/NavigatorColumn.h"

#include "KestrovaServer/Words.h"
#include "Views/AppIcons.h"
#include "Navigator/FindNavigator.h"
#include "Navigator/ModelNavigator.h"
#include "Views/ColumnBand.h"
#include "Views/FoldedColumn.h"
#include "Views/IconBar.h"
#include "Window/AppModel.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

NavigatorColumn::NavigatorColumn(AppModel& model, ProjectNavigator::OpenWindow openWindow, QWidget* parent)
    : QWidget(parent), model_(model) {
  setObjectName(QStringLiteral("navigator"));
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);
  QHBoxLayout* row = columnBand(this, stack);
  QWidget* band = row->parentWidget();
  row->setSpacing(4);
  using Tab = AppModel::NavigatorTab;
  const QList<IconBar::Item> items{
      {int(Tab::projects), AppIcons::icon(QStringLiteral("clock")),
       L(QStringLiteral("최근 연 파일 — 서버 프로젝트 · 공유받은 프로젝트 · 이 컴퓨터의 파일 (서버의 모든 프로젝트는 「서버에서 열기…」)"))},
      {int(Tab::model), AppIcons::icon(QStringLiteral("list.bullet.indent")), L(QStringLiteral("모델 — 모델 요소 트리"))},
      {int(Tab::find), AppIcons::icon(QStringLiteral("magnifyingglass")), L(QStringLiteral("찾기 — 모델 요소 · 다이어그램 이름"))},
  };
  tabs_ = new IconBar(items, int(model.navigator()), false, QStringLiteral("navigator.tab"), band);
  row->addWidget(tabs_, 1);
  // The button changes the model's flag and hides nothing here.
  row->addWidget(new FoldColumnButton(L(QStringLiteral("탐색 칸")), QStringLiteral("column.navigator.fold"),
                                      [this] { model_.setNavigatorShown(false); }, band));

  pages_ = new QStackedWidget(this);
  // The pages must be added in the numeric order of Tab, because `show` uses the tab's value
  // directly as the page index. A new tab needs its page at the matching position.
  pages_->addWidget(new ProjectNavigator(model, std::move(openWindow), pages_));
  pages_->addWidget(new ModelNavigator(model, pages_));
  pages_->addWidget(new FindNavigator(model, pages_));
  stack->addWidget(pages_, 1);

  const auto show = [this] {
    tabs_->setSelection(int(model_.navigator()));
    pages_->setCurrentIndex(int(model_.navigator()));
  };
  connect(tabs_, &IconBar::selected, this, [this](const QVariant& id) { model_.setNavigator(Tab(id.toInt())); });
  connect(&model, &AppModel::navigatorChanged, this, show);
  // The signal reports later changes, so the starting page has to be set once by hand.
  show();
}
