/*
 * Builds the window's toolbar afresh from the current model, account and server state instead of
 * updating single buttons. Model and account signals and new health reports all go to schedule_,
 * while rebuild discards the old widgets and adds new ones, the order of its calls being their
 * order from left to right. Clicks write to the model, call a hook or start a task, and the look
 * follows from the model's signals. Handlers read the state again when clicked, through a guarded
 * pointer or the hooks, rather than relying on what was true when the button was made.
 */
#include "Main/MainToolbar.h"

#include "Main/AppCommands.h"
#include "Views/AppIcons.h"
#include "Main/DiagramColorsMenu.h"
#include "Main/MainRules.h"
#include "Main/NoticeButton.h"
#include "Views/ShortcutTable.h"

#include "Account/AccountState.h"
#include "Window/AppModel.h"

#include "KestrovaRender/PreparedScene.h"
#include "KestrovaServer/Words.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

namespace {

// A negative width makes a stretching gap that pushes whatever follows to the far end; otherwise
// the gap is fixed.
QWidget* spacer(QWidget* parent, int width = -1) {
  auto* w = new QWidget(parent);
  if (width < 0)
    w->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  else
    w->setFixedWidth(width);
  return w;
}

// A member present in the project: the name's first letter, white on the member's colour, ringed
// in the window's background so that overlapping neighbours stay apart.
class PeerBadge : public QToolButton {
public:
  PeerBadge(const WindowPeer& peer, QWidget* parent) : QToolButton(parent), peer_(peer) {
    setObjectName(QStringLiteral("peer.") + peer.id);
    setText(peer.name);
    setAccessibleName(peer.name);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    // The badge row in rebuild counts on this size for its height and overlap.
    setFixedSize(22, 22);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset is half the 1.5 pen width, so the ring lies fully inside the widget and its outer
    // edge is not clipped.
    const QRectF circle = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    p.setPen(QPen(palette().color(QPalette::Window), 1.5));
    p.setBrush(QColor(MainRules::peerColor(peer_.color)));
    p.drawEllipse(circle);
    QFont f = font();
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, peer_.name.left(1));
  }

private:
  WindowPeer peer_;
};

} // namespace

MainToolbar::MainToolbar(AppModel& model, MainHooks& hooks, QWidget* parent)
    : QToolBar(parent), model_(model), hooks_(hooks) {
  setObjectName(QStringLiteral("toolbar"));
  setMovable(false);
  setFloatable(false);
  setIconSize(QSize(18, 18));
  setToolButtonStyle(Qt::ToolButtonIconOnly);
  // Unlike having no context menu, this also keeps the request from being passed on to the parent
  // widget.
  setContextMenuPolicy(Qt::PreventContextMenu);
  // These signals cover the model state that rebuild reads. When rebuild starts to depend on
  // another property, add its signal here, or the toolbar keeps showing the old value until
  // something else changes.
  for (auto signal : {&AppModel::ribbonTabChanged, &AppModel::navigatorShownChanged, &AppModel::listShownChanged,
                      &AppModel::inspectorShownChanged, &AppModel::editingChanged, &AppModel::editStateChanged,
                      &AppModel::sceneChanged, &AppModel::openedChanged, &AppModel::pastChanged,
                      &AppModel::readOnlyCopyChanged, &AppModel::aiChatShownChanged, &AppModel::peersChanged})
    connect(&model, signal, this, [this] { schedule_(); });
  connect(&model.account(), &WindowAccount::clientChanged, this, [this] { schedule_(); });
  connect(&model.account(), &WindowAccount::themeChanged, this, [this] { schedule_(); });
  rebuild();
}

void MainToolbar::setHealth(const ServerHealth& health) {
  // Stored because the status button is made anew each time; rebuild takes its colour and tip from
  // here.
  health_ = health;
  schedule_();
}

// The button is already on the toolbar when returned, so the order of calls fixes its place, and
// callers add checkable state, menus and handlers afterwards. The text doubles as the accessible
// name because the default style shows just an icon.
QToolButton* MainToolbar::button(const char* id, const QString& text, const QString& symbol, const QString& tip) {
  auto* b = new QToolButton(this);
  b->setObjectName(QString::fromLatin1(id));
  b->setText(text);
  b->setAccessibleName(text);
  if (!symbol.isEmpty()) b->setIcon(AppIcons::icon(symbol));
  b->setToolTip(ShortcutTable::shown(tip));
  b->setAutoRaise(true);
  // A click leaves the keyboard focus where it was, so the canvas or a text field keeps receiving
  // keys.
  b->setFocusPolicy(Qt::NoFocus);
  addWidget(b);
  return b;
}

void MainToolbar::rebuild() {
  for (QAction* a : actions()) {
    // Must come before clear, after which the actions no longer lead to their widgets. Deletion is
    // deferred so that a button whose click is still being handled does not vanish under its own
    // handler.
    if (auto* w = widgetForAction(a)) w->deleteLater();
  }
  clear();
  AppModel& m = model_;
  // Becomes null when the model is destroyed; the click handlers test it, since a button may
  // outlive the model.
  QPointer<AppModel> pm(&m);
  const auto client = m.account().client();

  const bool anyColumn = m.navigatorShown() || m.listShown();
  QToolButton* columns = button("toolbar.columns", L(QStringLiteral("왼쪽 칸")), QStringLiteral("sidebar.left"),
                                anyColumn ? L(QStringLiteral("왼쪽 칸 접기 (⌃⌘S)")) : L(QStringLiteral("왼쪽 칸 펼치기 (⌃⌘S)")));
  connect(columns, &QToolButton::clicked, this, [pm] {
    if (!pm) return;
    // Worked out once before either setter runs, because the first one changes the answer. With
    // one column open it is false and both fold; both open only if both were folded.
    const bool v = !pm->navigatorShown() && !pm->listShown();
    pm->setNavigatorShown(v);
    pm->setListShown(v);
  });
  addWidget(spacer(this, 8));
  const std::tuple<AppModel::RibbonTab, const char*, const char*> tabs[] = {
      {AppModel::RibbonTab::project, "folder", "프로젝트"},
      {AppModel::RibbonTab::diagram, "rectangle.connected.to.line.below", "다이어그램"},
      {AppModel::RibbonTab::tools, "wrench.and.screwdriver", "도구"}};
  int position = 0;
  for (const auto& [tab, symbol, title] : tabs) {
    // The object name comes from the position, so the project tab is "ribbon.tab.0"; reordering
    // the table renames the tabs for anything that looks them up. The byte array must outlive the
    // call that reads its data.
    const QByteArray id = "ribbon.tab." + QByteArray::number(position++);
    QToolButton* b = button(id.constData(), L(QString::fromUtf8(title)), QString::fromLatin1(symbol), L(QString::fromUtf8(title)));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setCheckable(true);
    b->setChecked(m.ribbonTab() == tab);
    // The tab is copied into the handler, as the table it comes from is gone once rebuild returns.
    connect(b, &QToolButton::clicked, this, [pm, tab = tab] {
      if (pm) pm->setRibbonTab(tab);
    });
  }
  addWidget(spacer(this));

  const bool canEdit = m.canEdit();
  const bool editing = m.editing();
  // Where editing cannot be switched on, the tip names the missing condition: the right to edit
  // for a signed-in member, signing in for anybody else.
  QString editTip;
  if (canEdit && editing)
    editTip = L(QStringLiteral("편집 모드 끄기 — 보기만 (⌥⇧E)"));
  else if (canEdit)
    editTip = L(QStringLiteral("편집 모드 켜기 — 노테이션 패널 · 끌어 옮기기 · ⌫ · 두 번 눌러 이름 (⌥⇧E)"));
  else
    editTip = L(QStringLiteral("편집 — {0} 켤 수 있습니다"),
                client ? L(QStringLiteral("편집 권한이 있으면")) : L(QStringLiteral("로그인하면")));
  QToolButton* edit = button("toolbar.edit", editing ? L(QStringLiteral("편집 중")) : L(QStringLiteral("편집")),
                             QStringLiteral("pencil"), editTip);
  edit->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  edit->setCheckable(true);
  edit->setChecked(editing);
  edit->setEnabled(canEdit);
  connect(edit, &QToolButton::clicked, this, [this] { AppCommands::toggleEditing(model_, hooks_); });

  const bool erd = m.scene() && m.scene()->diagramType == u"ERDiagram";
  QToolButton* insert = button("toolbar.insert", L(QStringLiteral("삽입")), QStringLiteral("plus"),
                               L(QStringLiteral("삽입 — 테이블 · 뷰 · 메모 · 관계")));
  insert->setPopupMode(QToolButton::InstantPopup);
  auto* insertMenu = new QMenu(insert);
  // Filled during the rebuild, not on opening, so its items depend on the scene and editing
  // signals to stay current.
  AppCommands::addInsertItems(*insertMenu, m, canEdit && editing, erd, m.scene() != nullptr);
  // The menu bar holds the shortcuts; the toolbar's copies would clash with them.
  for (QAction* a : insertMenu->actions()) a->setShortcut({});
  insert->setMenu(insertMenu);
  insert->setEnabled(canEdit && editing && m.scene());

  const auto& state = m.editState();
  QToolButton* undo = button("toolbar.undo", L(QStringLiteral("실행 취소")), QStringLiteral("arrow.uturn.backward"),
                             state && state->undo ? L(QStringLiteral("실행 취소 — {0} (⌘Z)"), *state->undo)
                                                  : L(QStringLiteral("실행 취소 (⌘Z)")));
  // Needs both a step to undo and a hook to carry it out; edit state that is absent counts as
  // nothing to undo. Redo follows the same rule.
  undo->setEnabled(state && state->canUndo && bool(hooks_.undo));
  connect(undo, &QToolButton::clicked, this, [this] {
    if (hooks_.undo) hooks_.undo();
  });
  QToolButton* redo = button("toolbar.redo", L(QStringLiteral("다시 실행")), QStringLiteral("arrow.uturn.forward"),
                             state && state->redo ? L(QStringLiteral("다시 실행 — {0} (⇧⌘Z)"), *state->redo)
                                                  : L(QStringLiteral("다시 실행 (⇧⌘Z)")));
  redo->setEnabled(state && state->canRedo && bool(hooks_.redo));
  connect(redo, &QToolButton::clicked, this, [this] {
    if (hooks_.redo) hooks_.redo();
  });
  addWidget(spacer(this, 6));

  // The tests run in the order a person would have to meet them, so the tip names the first thing
  // missing: signing in, then an open diagram. After that it depends on whether the chat is
  // showing.
  QString aiTip;
  if (!client)
    aiTip = L(QStringLiteral("AI 채팅 — 로그인하면 쓸 수 있습니다"));
  else if (!m.scene())
    aiTip = L(QStringLiteral("AI 채팅 — 다이어그램을 열면 쓸 수 있습니다"));
  else if (m.aiChatShown())
    aiTip = L(QStringLiteral("AI 채팅 닫기"));
  else
    aiTip = L(QStringLiteral("AI 채팅 — 다이어그램에 대해 묻고, 제안을 「적용」"));
  QToolButton* ai = button("toolbar.ai", L(QStringLiteral("AI 채팅")), QStringLiteral("bubble.left.and.text.bubble.right"), aiTip);
  ai->setCheckable(true);
  ai->setChecked(m.aiChatShown());
  // The chat's sheet must be registered as well, a condition that the tip does not mention.
  ai->setEnabled(client && m.scene() && hooks_.hasSheet(QStringLiteral("aiChat")));
  connect(ai, &QToolButton::clicked, this, [pm] {
    if (pm) pm->setAiChatShown(!pm->aiChatShown());
  });
  addWidget(spacer(this, 6));

  QToolButton* colours = button("diagram.colors", L(QStringLiteral("다이어그램 색")), QStringLiteral("paintpalette"),
                                L(QStringLiteral("다이어그램 색 · 표시 — 「테마에 맞춤」은 다크 테마에서만 색을 낮춥니다")));
  colours->setPopupMode(QToolButton::InstantPopup);
  auto* coloursMenu = new QMenu(colours);
  // Refilled at each opening, so the items reflect the account at that moment and not at the last
  // rebuild.
  connect(coloursMenu, &QMenu::aboutToShow, this, [this, coloursMenu] {
    DiagramColorsMenu::fillToolbarMenu(*coloursMenu, model_.account());
  });
  // Filled once now as well, so the menu is not empty before its first opening.
  DiagramColorsMenu::fillToolbarMenu(*coloursMenu, m.account());
  colours->setMenu(coloursMenu);

  const QString theme = m.account().theme();
  // Any theme value other than light or dark is shown as the system theme.
  const auto [themeTitle, themeSymbol] =
      theme == u"light"  ? std::pair{L(QStringLiteral("라이트")), QStringLiteral("sun.max")}
      : theme == u"dark" ? std::pair{L(QStringLiteral("다크")), QStringLiteral("moon")}
                         : std::pair{L(QStringLiteral("시스템")), QStringLiteral("desktopcomputer")};
  QToolButton* themeButton =
      button("theme", themeTitle, themeSymbol, L(QStringLiteral("테마: {0} — 누르면 시스템 → 라이트 → 다크"), themeTitle));
  connect(themeButton, &QToolButton::clicked, this, [pm] {
    if (pm) pm->cycleTheme();
  });
  addWidget(spacer(this, 6));

  if (!m.peers().isEmpty()) {
    // Side by side, each overlapping its left neighbour by 4 points (layouts take no negative spacing).
    auto* badges = new QWidget(this);
    badges->setObjectName(QStringLiteral("toolbar.peers"));
    // Each step is 22 - 4 = 18, so three badges stand at 0, 18 and 36 and x ends at 54; adding the
    // 4 back gives 58, the right edge of the last one.
    int x = 0;
    for (const WindowPeer& peer : m.peers()) {
      auto* badge = new PeerBadge(peer, badges);
      badge->setToolTip(MainRules::peerHelp(peer, m.opened() ? &*m.opened() : nullptr));
      // The diagram id is copied, since the peer list may change before the click. A peer who is
      // on no diagram has nothing to go to, so its click does nothing.
      connect(badge, &QToolButton::clicked, this, [pm, diagram = peer.diagramId] {
        if (pm && diagram) pm->setDiagramId(*diagram);
      });
      badge->move(x, 0);
      x += badge->width() - 4;
    }
    badges->setFixedSize(x + 4, 22);
    addWidget(badges);
    addWidget(spacer(this, 6));
  }

  // The notices live on the application's account (a bare window account has none).
  if (auto* account = qobject_cast<AccountState*>(&m.account()); client && account)
    addWidget(new NoticeButton(*account, m, this));

  // Grey covers "checking" and "down" as well as any unknown level; the text in the tip tells them
  // apart.
  const QColor tint = health_.level == u"up"        ? QColor(0x2E, 0xA0, 0x43)
                      : health_.level == u"partial" ? QColor(0xE0, 0xA8, 0x00)
                                                    : QColor(0x8A, 0x8A, 0x8A);
  QToolButton* server = button("server.status", L(QStringLiteral("서버")), QString(),
                               health_.text + L(QStringLiteral(" (누르면 다시 확인)")));
  server->setIcon(AppIcons::icon(QStringLiteral("circle.fill"), tint));
  server->setIconSize(QSize(12, 12));
  server->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  connect(server, &QToolButton::clicked, this, [this] {
    if (hooks_.checkHealth) start(hooks_.checkHealth());
  });

  if (client) {
    // Refers into the session and is read just while the menu is built; no handler captures it, so
    // a later click does not depend on it.
    const Member& me = client->session().member;
    QToolButton* account = button("account.menu", me.name.isEmpty() ? L(QStringLiteral("계정")) : me.name,
                                  QStringLiteral("person.crop.circle"), me.name + QStringLiteral(" · ") + me.loginId);
    account->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    account->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(account);
    // Disabled items serve as plain labels for the login and the server.
    menu->addAction(me.loginId)->setEnabled(false);
    menu->addAction(client->session().server)->setEnabled(false);
    menu->addSeparator();
    QAction* refresh = menu->addAction(L(QStringLiteral("새로 고침")));
    refresh->setEnabled(bool(hooks_.refresh));
    connect(refresh, &QAction::triggered, this, [this] {
      if (hooks_.refresh) start(hooks_.refresh());
    });
    menu->addSeparator();
    // Captures locals by reference, so it may be called within this rebuild only; the handler it
    // connects holds its own copy of the dialog's name. A click merely sets the model's dialog,
    // and an item whose sheet is not registered stays disabled.
    auto sheet = [&](const char* id, const char* title, const char* dialog) {
      QAction* a = menu->addAction(L(QString::fromUtf8(title)));
      a->setObjectName(QString::fromLatin1(id));
      const QString d = QString::fromLatin1(dialog);
      a->setEnabled(hooks_.hasSheet(d));
      connect(a, &QAction::triggered, this, [pm, d] {
        if (pm) pm->setDialog(d);
      });
    };
    sheet("account.password", "비밀번호 바꾸기…", "password");
    sheet("account.myAi", "내 AI 설정…", "myAi");
    sheet("account.apiKeys", "API 키…", "apiKeys");
    // This item is added for the "ADMIN" role alone; other members do not see it even disabled.
    if (me.role == u"ADMIN") sheet("account.admin", "회원 · 초대 관리…", "admin");
    menu->addSeparator();
    QAction* signOut = menu->addAction(L(QStringLiteral("로그아웃")));
    signOut->setObjectName(QStringLiteral("account.signout"));
    signOut->setEnabled(bool(hooks_.signOut));
    connect(signOut, &QAction::triggered, this, [this, pm] {
      // The task runs on unawaited, so it is given the guarded pointer, which turns null if the
      // window's model goes away meanwhile.
      start(AppCommands::signOut(pm, hooks_.signOut));
    });
    account->setMenu(menu);
  }

  QToolButton* inspector = button("inspector.toggle", L(QStringLiteral("검사 패널")), QStringLiteral("sidebar.right"),
                                  L(QStringLiteral("검사 패널 — 고른 요소 · 나오는 다이어그램 · 속성 · 도형")));
  inspector->setCheckable(true);
  inspector->setChecked(m.inspectorShown());
  connect(inspector, &QToolButton::clicked, this, [pm] {
    // Flips the model's value rather than copying the button's checked state, so the model stays
    // the one source for whether the panel is shown.
    if (pm) pm->setInspectorShown(!pm->inspectorShown());
  });
}
