/*
 * Builds the rows of the arrange menus; a click on one hands a mode, an optional centre and a
 * layout to the model's arrange function. Titles, centres and enabling are worked out from the
 * model while the rows are added, so a menu has to be filled again to follow a new selection or
 * mode. addBarEntries puts the lines row first, then goes on to addC4 or to the table rows by
 * diagram type.
 */
#include "Main/ArrangeItems.h"

#include "Main/MainHooks.h"
#include "Views/MenuSection.h"
#include "Window/AppModel.h"

#include "KestrovaRender/PreparedScene.h"

#include "KestrovaServer/Words.h"

#include <QMenu>
#include <QPointer>

namespace {

// The mode, centre and layout are captured by value, so a click acts on what was chosen when the
// row was built. The connection ends with the menu, and a click does nothing once the model is
// gone or while it has no arrange function.
void item(QMenu& menu, const QString& title, const QString& help, bool on, AppModel& model, QString mode,
          std::optional<QString> center, QString layout) {
  QAction* a = menu.addAction(title);
  a->setToolTip(help);
  a->setEnabled(on);
  QPointer<AppModel> m(&model);
  QObject::connect(a, &QAction::triggered, &menu, [m, mode, center, layout] {
    if (m && m->arrange) start(m->arrange(mode, center, layout));
  });
}

} // namespace

namespace ArrangeItems {

void addC4(QMenu& menu, AppModel& model) {
  const bool on = model.canEdit() && model.editing() && model.canArrange(QStringLiteral("tables"));
  item(menu, L(QStringLiteral("요소까지 정리 — 위에서 아래로")),
       L(QStringLiteral("관계 방향으로 층을 나눠 위에서 아래로 — 경계는 안의 것에 맞추고 관계선을 다시")), on, model,
       QStringLiteral("tables"), std::nullopt, QStringLiteral("down"));
  item(menu, L(QStringLiteral("요소까지 정리 — 왼쪽에서 오른쪽으로")),
       L(QStringLiteral("관계 방향으로 층을 나눠 왼쪽에서 오른쪽으로 — 경계는 안의 것에 맞추고 관계선을 다시")), on, model,
       QStringLiteral("tables"), std::nullopt, QStringLiteral("right"));
  item(menu, L(QStringLiteral("요소까지 정리 — 격자")),
       L(QStringLiteral("관계와 상관없이 상자마다 안의 것을 고르게 줄 맞춰 — 처음 그릴 때의 배치(배치도에 알맞음)")), on,
       model, QStringLiteral("tables"), std::nullopt, QStringLiteral("grid"));
  // Read once, so that the title and the centre sent by the click agree. Without a hub the row
  // keeps its enabling and sends no centre.
  const std::optional<QString> hub = model.c4Hub();
  item(menu, hub ? L(QStringLiteral("요소까지 정리 — 고른 요소 중심 방사형")) : L(QStringLiteral("요소까지 정리 — 방사형")),
       L(QStringLiteral("가운데(고른 요소, 없으면 가장 많이 이어진 요소)에서 이어진 것을 둘레에, 한 단계 더 떨어진 것은 바깥 바퀴에")),
       on, model, QStringLiteral("tables"), hub, QStringLiteral("radial"));
}

void addCenter(QMenu& menu, AppModel& model) {
  if (!model.canArrange(QStringLiteral("tables"))) return;
  const std::optional<QString> candidate = model.centerCandidate();
  MenuSection::add(menu, candidate ? L(QStringLiteral("고른 테이블 중심")) : L(QStringLiteral("중심 테이블 — 테이블 하나를 고르세요")));
  // Unlike the radial row of addC4, these two need a centre: with no candidate they stay visible
  // but off, under a header that asks for a table.
  const bool on = model.canEdit() && model.editing() && candidate.has_value();
  item(menu, L(QStringLiteral("중심 기준 계층")),
       L(QStringLiteral("이 테이블은 그 자리에 — 부모는 위 줄, 자식은 아래 줄, 그 아래로 손자")), on, model,
       QStringLiteral("tables"), candidate, QStringLiteral("layered"));
  item(menu, L(QStringLiteral("중심 기준 방사형")),
       L(QStringLiteral("이 테이블은 그 자리에 — 이어진 테이블을 둘레에, 한 단계 더 떨어진 것은 바깥 바퀴에")), on, model,
       QStringLiteral("tables"), candidate, QStringLiteral("radial"));
}

void addBarEntries(QMenu& menu, AppModel& model) {
  const bool on = model.canEdit() && model.editing();
  item(menu, L(QStringLiteral("관계선 정리")), L(QStringLiteral("테이블은 그대로 — 관계선만 테이블을 피해 직각으로")),
       on && model.canArrange(QStringLiteral("lines")), model, QStringLiteral("lines"), std::nullopt, QStringLiteral("layered"));
  const QString type = model.scene() ? model.scene()->diagramType : QString();
  // Without a scene the type is empty and fails this test, so the table rows are the ones added.
  if (type.startsWith(u"C4model")) {
    addC4(menu, model);
    return;
  }
  item(menu, L(QStringLiteral("테이블 배치까지 정리")),
       L(QStringLiteral("부모 테이블은 위, 자식은 아래로 줄 맞춰 놓고 관계선을 다시 (ERD · 클래스)")),
       on && model.canArrange(QStringLiteral("tables")), model, QStringLiteral("tables"), std::nullopt,
       QStringLiteral("layered"));
  addCenter(menu, model);
}

} // namespace ArrangeItems
