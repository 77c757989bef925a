// The canvas's context menus built from the real core's answers, and what their items send.
#include "CanvasTestSupport.h"

#include "KestrovaServer/Words.h"

#include <QMenu>

#include <chrono>
#include <thread>

using namespace CanvasTest;

namespace {

using CanvasMenus = Fixture;

// The menu's titles in order, "-" for a separator.
QStringList titles(const QMenu* menu) {
  QStringList out;
  for (const QAction* a : menu->actions()) out << (a->isSeparator() ? QStringLiteral("-") : a->text());
  return out;
}

// Expected titles go through L just as item() does, so both compare in the same form. The "-"
// skips it, because titles() writes a bare "-" for a separator.
QStringList words(std::initializer_list<const char*> list) {
  QStringList out;
  for (const char* w : list) out << (QLatin1String(w) == QLatin1String("-") ? QStringLiteral("-") : L(QString::fromUtf8(w)));
  return out;
}

// Looks at this menu's own level; an entry of a submenu needs a second call on the found item's
// menu(). A missing title gives null, which a test can use to show that an entry is absent.
QAction* item(const QMenu* menu, const char* title) {
  for (QAction* a : menu->actions())
    if (a->text() == L(QString::fromUtf8(title))) return a;
  return nullptr;
}

} // namespace

TEST_F(CanvasMenus, TheShapeMenuOfATableFollowsTheCoresAnswer) {
  canvas_->callbacks.shapeMenu = [this](const QString& id) { return shapeMenu(id); };
  const SceneShape* customer = byLabel(*scene_, "customer", "DBTable");
  // The unique_ptr deletes the menu when the test body ends, before the fixture lets go of the
  // canvas. A deleted QObject takes itself off its parent's list of children, so the menu is not
  // deleted twice.
  std::unique_ptr<QMenu> menu(canvas_->menuFor(centre("customer", "DBTable")));
  EXPECT_EQ(canvas_->chosen(), QStringList{customer->id}); // a right-click chooses the shape
  EXPECT_EQ(titles(menu.get()),
            words({"이름 바꾸기", "새 컬럼", "검사 패널에서 보기", "형식…", "이 테이블 중심으로 정리", "명세 열기…", "-",
                   "편집", "잘라내기", "복사", "삭제", "복제", "-", "SQL 생성…", "-", "순서"}));
  // titles() counts separators too, so the four covers every row of the submenu.
  EXPECT_EQ(titles(item(menu.get(), "복사")->menu()).size(), 4); // with DDL
  EXPECT_EQ(item(menu.get(), "새 컬럼")->shortcut(), QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_C));
  EXPECT_FALSE(item(menu.get(), "편집")->isEnabled());

  item(menu.get(), "새 컬럼")->trigger();
  EXPECT_EQ(record_.columns, std::vector<QString>{customer->id});
  item(item(menu.get(), "순서")->menu(), "맨 앞으로 가져오기")->trigger();
  // A single commit also shows that the new column went through its own callback and not through a
  // commit. The ASSERT guards the [0] below.
  ASSERT_EQ(record_.commits.size(), 1u);
  EXPECT_EQ(record_.commits[0].op, "order");
  // The ids travel as a list even for one shape: [["id"],"front"].
  EXPECT_EQ(record_.commits[0].args, nlohmann::json::parse("[[\"" + customer->id.toStdString() + "\"],\"front\"]"));

  // Two chosen shapes start the menu with the alignment items; an item outliving its canvas does
  // nothing.
  const SceneShape* other = nullptr;
  // There is no break, so the last table other than customer is taken; which one it is does not
  // matter.
  for (const SceneShape& s : scene_->shapes)
    if (s.type == "DBTable" && s.id != customer->id) other = &s;
  canvas_->choose(other->id, true);
  // The right-click lands on a shape that is already chosen, so both stay chosen. Were the choice
  // cut down to the clicked shape, the alignment entry would not come first.
  std::unique_ptr<QMenu> multi(canvas_->menuFor(centre("customer", "DBTable")));
  EXPECT_EQ(titles(multi.get()).first(), L(QStringLiteral("정렬")));
  EXPECT_EQ(item(multi.get(), "이 테이블 중심으로 정리"), nullptr);
  QAction* align = item(item(multi.get(), "정렬")->menu(), "왼쪽 맞춤");
  align->trigger();
  EXPECT_EQ(record_.commits.back().op, "align");
  EXPECT_EQ(record_.commits.back().args[1], "left");
  // The menus are children of the canvas; these outlive it here.
  menu->setParent(nullptr);
  // Both menus must leave the canvas before it is reset. Otherwise the canvas would delete them as
  // its children, align would dangle, and the unique_ptrs would delete them a second time.
  multi->setParent(nullptr);
  canvas_.reset();
  const auto before = record_.commits.size();
  align->trigger();
  EXPECT_EQ(record_.commits.size(), before);

  // Read-only: the inspector item alone.
  canvas_ = make(scene_, lines_);
  canvas_->editable = false;
  std::unique_ptr<QMenu> readOnly(canvas_->menuFor(centre("customer", "DBTable")));
  EXPECT_EQ(titles(readOnly.get()), words({"검사 패널에서 보기"}));
}

TEST_F(CanvasMenus, TheBackgroundMenu) {
  canvas_->canPaste = false;
  // The point lies near the corner of the view, where no shape is hit, so the background's menu
  // comes up.
  std::unique_ptr<QMenu> menu(canvas_->menuFor(QPointF(3, 3)));
  EXPECT_EQ(titles(menu.get()),
            words({"붙여넣기", "뷰로 붙여넣기 (같은 테이블)", "새 테이블로 붙여넣기 (복사본)", "-", "여기에 테이블 넣기",
                   "여기에 뷰 넣기", "여기에 메모 넣기", "-", "자동 정리", "-", "화면에 맞춤", "실제 크기"}));
  EXPECT_FALSE(item(menu.get(), "붙여넣기")->isEnabled());
  const QMenu* arrange = item(menu.get(), "자동 정리")->menu();
  // Nothing is chosen here, so the heading asks for a table and the layouts around a centre are
  // greyed, not left out.
  EXPECT_EQ(titles(arrange), words({"관계선 정리", "테이블 배치까지 정리", "-", "중심 테이블 — 테이블 하나를 고르세요",
                                    "중심 기준 계층", "중심 기준 방사형"}));
  EXPECT_FALSE(item(arrange, "중심 기준 계층")->isEnabled());

  canvas_->editable = false;
  std::unique_ptr<QMenu> readOnly(canvas_->menuFor(QPointF(3, 3)));
  EXPECT_EQ(titles(readOnly.get()), words({"화면에 맞춤", "실제 크기"}));
}

TEST_F(CanvasMenus, TheLineMenuCommitsTheCoresProposalOnlyWhileTheLineIsUnchanged) {
  canvas_->callbacks.lineMenu = [this](const QString& id, std::optional<qint64> bend) {
    return engine().lineMenuNow(er_.id, id, bend);
  };
  const SceneShape* fk = byLabel(*scene_, "fk_customer", "DBForeignKey");
  const QList<QPointF> points = lines_.value(fk->id).points;
  const QPointF a = canvas_->toView(points[0]), b = canvas_->toView(points[1]);
  // A quarter of the way along the first segment, clear of its ends and its middle: from (0,0) to
  // (100,0) that would be (25,0).
  const QPointF quarter = a + (b - a) * 0.25;

  std::unique_ptr<QMenu> menu(canvas_->menuFor(quarter));
  EXPECT_EQ(menu->objectName(), "diagram.lineMenu");
  EXPECT_EQ(titles(menu.get()),
            words({"관계 명세…", "검사 패널에서 보기", "-", "선", "직각으로 (ㄱ자)", "-", "형식…", "삭제"}));
  QAction* elbow = item(menu.get(), "직각으로 (ㄱ자)");
  // A disabled action ignores trigger(), so without this check the failure would show up only as a
  // missing commit.
  ASSERT_TRUE(elbow->isEnabled());
  elbow->trigger();
  ASSERT_EQ(record_.commits.size(), 1u);
  EXPECT_EQ(record_.commits[0].op, "bends");
  EXPECT_EQ(record_.commits[0].args[2], "elbow");

  // Another member bends the line before the item is chosen: the stale proposal is not sent.
  std::unique_ptr<QMenu> stale(canvas_->menuFor(quarter));
  // Puts a corner between the first two points, taking x from one and y from the other: (0,0) and
  // (100,50) would get (0,50). The canvas's line now differs from the one the stale menu was built
  // for.
  canvas_->lines[fk->id].points.insert(1, QPointF(points[0].x(), points[1].y()));
  // The entry is still there, so the missing commit below comes from the check made on triggering.
  ASSERT_NE(item(stale.get(), "직각으로 (ㄱ자)"), nullptr);
  item(stale.get(), "직각으로 (ㄱ자)")->trigger();
  EXPECT_EQ(record_.commits.size(), 1u);

  // The core takes the proposal as it stands.
  kestrova::EditServer server(RealCore::read(RealCore::sampleFile()));
  RealCore::Member member(engine(), server);
  // The recorded arguments do not name the diagram, so its id goes first and they follow in their
  // order.
  CoreEngine::EditArgs args{er_.id.toStdString()};
  for (const auto& x : record_.commits[0].args) args.push_back(x);
  EXPECT_TRUE(member.edit("bends", args));

  // Read-only: only the relationship sheet and the inspector remain.
  canvas_->lines = lines_;
  canvas_->editable = false;
  std::unique_ptr<QMenu> readOnly(canvas_->menuFor(quarter));
  EXPECT_EQ(titles(readOnly.get()), words({"관계 명세…", "검사 패널에서 보기"}));
}

TEST_F(CanvasMenus, ABusyCoreGivesTheMenuWithoutItsItemsInsteadOfFreezing) {
  std::atomic<bool> release = false;
  // Occupies the core's queue until the flag is set, so calls that need the queue run into their
  // timeouts. The flag is atomic because the loop reads it while the test thread writes it.
  auto busy = engine().onQueue([&release] {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return 0;
  });
  const SceneShape* fk = byLabel(*scene_, "fk_customer", "DBForeignKey");
  // With the queue held, the calls give up after 50 ms and return empty.
  EXPECT_FALSE(engine().lineMenuNow(er_.id, fk->id, std::nullopt, std::chrono::milliseconds(50)));
  EXPECT_FALSE(engine().formsNow("menu", {er_.id, fk->id}, std::chrono::milliseconds(50)));
  canvas_->callbacks.lineMenu = [this](const QString& id, std::optional<qint64> bend) {
    return engine().lineMenuNow(er_.id, id, bend, std::chrono::milliseconds(50));
  };
  const QList<QPointF> points = lines_.value(fk->id).points;
  const QPointF at = canvas_->toView(points[0] + (points[1] - points[0]) * 0.25);
  std::unique_ptr<QMenu> menu(canvas_->menuFor(at));
  EXPECT_EQ(titles(menu.get()), words({"관계 명세…", "검사 패널에서 보기"}));
  // The checks before this line are EXPECTs, which carry on after a failure. An ASSERT would leave
  // the test with the queued loop still reading the local flag.
  release = true;
  // The loop must have ended before the flag goes out of scope.
  QCoro::waitFor(busy);
  // Once free, the core answers again, and the late answers left nothing behind.
  EXPECT_TRUE(engine().lineMenuNow(er_.id, fk->id, std::nullopt));
}
