/*
 * Draws the member tab of the admin sheet: search, status filter, pages, and a row per member with
 * a menu to lock, unlock or reset the password. The search box, the strip and the pager each write
 * their part of query_, status_ and offset_ and then call membersKeyChanged(), which outdates
 * loads under way and arranges a new one. updateMembers() redraws from members_, counts_ and
 * total_ and needs the widgets made by membersTab(). The menu's requests run through perform(),
 * and a reset hands the temporary password to setShown().
 */
#include "Account/AdminSheet.h"

#include "Account/AdminRules.h"
#include "Views/SheetParts.h"
#include "Views/QueryEscape.h"
#include "Views/Ago.h"
#include "Views/Card.h"
#include "Views/Detach.h"
#include "Views/Glyph.h"
#include "Views/Initial.h"
#include "Views/Look.h"
#include "Views/Pager.h"
#include "Views/Pill.h"
#include "Views/SearchBox.h"
#include "Views/SegStrip.h"
#include "Window/AppModel.h"

#include "KestrovaServer/Words.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor blue(0x00, 0x7A, 0xFF);
const QColor green(0x34, 0xC7, 0x59);
const QColor orange(0xFF, 0x95, 0x00);

// An absent field and an empty one look alike here. Where the difference matters, as for the id,
// the e-mail and the last login, memberRow() calls looseText() itself.
QString field(const nlohmann::json& record, const char* key) { return looseText(record, key).value_or(QString()); }

// Each row has a layout of its own, so only a fixed width keeps the role and status pills lined up
// from row to row. The content keeps its natural size at the left.
QWidget* fixedColumn(int width, QWidget* content) {
  auto* box = new QWidget;
  box->setFixedWidth(width);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(content, 0, Qt::AlignLeft);
  return box;
}

} // namespace

QWidget* AdminSheet::membersTab() {
  auto* tab = new QWidget;
  auto* column = new QVBoxLayout(tab);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(14);
  memberSecret_ = new QVBoxLayout;
  memberSecret_->setContentsMargins(0, 0, 0, 0);
  column->addLayout(memberSecret_);

  auto* accessory = new QWidget;
  auto* tools = new QHBoxLayout(accessory);
  tools->setContentsMargins(0, 0, 0, 0);
  tools->setSpacing(8);
  search_ = new SearchBox(L(QStringLiteral("이름 · 전자우편 찾기")));
  search_->setObjectName(QStringLiteral("admin.search"));
  search_->setFixedWidth(220);
  connect(search_, &SearchBox::textChanged, this, [this](const QString& text) {
    query_ = text;
    // An offset from the old result may lie past the end of the new one: staying at 40 when the
    // search leaves 3 matches would show an empty page. The status filter resets it for the same
    // reason.
    offset_ = 0;
    membersKeyChanged();
  });
  // Made without items because their labels carry counts; updateMembers() supplies them at the end
  // of this method and on each redraw.
  status_strip_ = new SegStrip({}, QString(), QStringLiteral("admin.status"), [this](const QVariant& id) {
    status_ = id.toString();
    offset_ = 0;
    membersKeyChanged();
  });
  status_strip_->setObjectName(QStringLiteral("admin.status"));
  tools->addWidget(search_);
  tools->addWidget(status_strip_);

  memberPager_ = new Pager(0, AdminRules::pageSize, 0, L(QStringLiteral("명")), QStringLiteral("admin.members"),
                           [this](int offset) {
                             // Paging takes the same path as typing, so with text in the search
                             // box a page change waits for the pause too.
                             offset_ = offset;
                             membersKeyChanged();
                           });
  membersCard_ = new Card(L(QStringLiteral("회원")), 0, true, accessory, nullptr);
  membersCard_->setObjectName(QStringLiteral("admin.members"));
  SheetParts::pagedList(membersCard_, memberRows_, memberPager_);
  column->addWidget(membersCard_, 1);
  updateMembers();
  return tab;
}

void AdminSheet::membersKeyChanged() {
  // A change of search, filter or page supersedes any load under way at once.
  ++memberTicket_;
  // An empty search loads at once. Typing "kim" comes through here three times and raises the
  // ticket each time, but leaves the loading to the timer instead of sending a request per letter.
  if (query_.isEmpty()) {
    // A wait begun for text that has since been erased must not lead to a second load.
    searchWait_.stop();
    detach(loadMembers());
  } else {
    searchWait_.start(pause);
  }
}

void AdminSheet::updateMembers() {
  qint64 all = 0;
  // The figure for everyone is the sum over all statuses, not total_, which goes to the card and
  // the pager. With ACTIVE 40, LOCKED 3 and LEFT 2 the strip says 45.
  for (const int n : counts_) all += n;
  QList<SegStrip::Item> items{{QString(), L(QStringLiteral("전체 {0}"), all), std::nullopt},
                              {QStringLiteral("ACTIVE"), L(QStringLiteral("사용 {0}"), qint64(counts_.value(QStringLiteral("ACTIVE")))), std::nullopt},
                              {QStringLiteral("LOCKED"), L(QStringLiteral("잠김 {0}"), qint64(counts_.value(QStringLiteral("LOCKED")))), std::nullopt}};
  // The segment for members who left shows up when there are some, and also while it is the chosen
  // filter, so the selection does not lose its segment when the count drops to 0.
  if (counts_.value(QStringLiteral("LEFT")) > 0 || status_ == u"LEFT")
    items.append({QStringLiteral("LEFT"), L(QStringLiteral("탈퇴 {0}"), qint64(counts_.value(QStringLiteral("LEFT")))), std::nullopt});
  status_strip_->setItems(items, status_);
  membersCard_->setCount(total_);
  memberPager_->setPage(offset_, total_);

  SheetParts::clear(memberRows_);
  // The wording depends on the search text alone: a status filter that matches nobody still gives
  // the plain empty message.
  if (members_.empty())
    memberRows_->addWidget(SheetParts::emptyLine(query_.isEmpty() ? L(QStringLiteral("회원이 없습니다."))
                                                                  : L(QStringLiteral("「{0}」와 맞는 회원이 없습니다."), query_),
                                                 QStringLiteral("admin.members.none"), 28));
  bool first = true;
  for (const auto& member : members_) {
    if (!first) memberRows_->addWidget(SheetParts::insetRule(60));
    first = false;
    memberRows_->addWidget(memberRow(member));
  }
  memberRows_->addStretch(1);
}

QWidget* AdminSheet::memberRow(const nlohmann::json& member) {
  const QString login = field(member, "loginId");
  const QString name = field(member, "name");
  const QString status = field(member, "status");
  const bool active = status == u"ACTIVE";
  const auto id = looseText(member, "memberId");
  const auto client = model_ ? model_->account().client() : nullptr;
  const QString me = client ? client->session().member.memberId : QString();
  // Compared by id, not by login. Without a client `me` is empty, so a record that has no id
  // either counts as one's own and gets no usable menu.
  const bool own = id.value_or(QString()) == me;

  auto* w = new QWidget;
  w->setObjectName(QStringLiteral("admin.row.") + login);
  auto* row = new QHBoxLayout(w);
  row->setContentsMargins(14, 9, 14, 9);
  row->setSpacing(12);
  auto* avatar = new Initial(name.isEmpty() ? login : name, id.value_or(login), 32);
  SheetParts::dim(avatar, active ? 1.0 : 0.45);
  row->addWidget(avatar);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* first = new QHBoxLayout;
  first->setSpacing(6);
  auto* title = new QLabel(name);
  title->setTextFormat(Qt::PlainText); // names and addresses as the members typed them
  title->setFont(Look::font(Look::Text::body, QFont::Medium));
  first->addWidget(title);
  if (own) first->addWidget(new Pill(L(QStringLiteral("나")), Look::secondary(this)));
  first->addStretch(1);
  texts->addLayout(first);
  QString second = login;
  // A login that is itself the e-mail address is shown once, not twice.
  if (const auto email = looseText(member, "email"); email && *email != login) second += QStringLiteral(" · ") + *email;
  auto* secondLine = new QLabel(second);
  secondLine->setTextFormat(Qt::PlainText);
  secondLine->setFont(Look::font(Look::Text::callout));
  secondLine->setForegroundRole(QPalette::PlaceholderText);
  texts->addWidget(secondLine);
  row->addLayout(texts, 1);
  row->addSpacing(12);

  const bool admin = field(member, "role") == u"ADMIN";
  row->addWidget(fixedColumn(78, admin ? new Pill(L(QStringLiteral("관리자")), blue, symbol(QStringLiteral("crown.fill")))
                                       : new Pill(L(QStringLiteral("회원")), Look::secondary(this))));
  // Whatever is neither ACTIVE nor LOCKED, a missing status included, is drawn as having left.
  Pill* pill = active             ? new Pill(L(QStringLiteral("사용")), green, symbol(QStringLiteral("circle.fill")))
               : status == u"LOCKED" ? new Pill(L(QStringLiteral("잠김")), orange, symbol(QStringLiteral("lock.fill")))
                                     : new Pill(L(QStringLiteral("탈퇴")), Look::secondary(this), symbol(QStringLiteral("minus.circle")));
  pill->setObjectName(QStringLiteral("admin.state.") + login);
  row->addWidget(fixedColumn(66, pill));

  auto* last = new QWidget;
  last->setFixedWidth(96);
  auto* lastColumn = new QVBoxLayout(last);
  lastColumn->setContentsMargins(0, 0, 0, 0);
  lastColumn->setSpacing(1);
  const auto lastLogin = looseText(member, "lastLoginOn");
  // A local label in spite of the trailing underscore. It shows the relative time; the tooltip
  // below gives the exact one.
  auto* ago_ = new QLabel(ago(lastLogin));
  ago_->setFont(Look::font(Look::Text::callout));
  auto* caption = new QLabel(L(QStringLiteral("마지막 로그인")));
  caption->setFont(Look::font(Look::Text::caption));
  caption->setForegroundRole(QPalette::PlaceholderText);
  lastColumn->addWidget(ago_);
  lastColumn->addWidget(caption);
  last->setToolTip(lastLogin ? stamp(lastLogin) : L(QStringLiteral("로그인한 적 없음")));
  row->addWidget(last);

  auto* menu = new QToolButton;
  menu->setObjectName(QStringLiteral("admin.member.") + login);
  menu->setAutoRaise(true);
  menu->setIcon(symbol(QStringLiteral("ellipsis.circle")));
  menu->setIconSize(QSize(20, 20));
  if (own) {
    // Not oneself: the server refuses it too.
    menu->setEnabled(false);
    // Made transparent rather than hidden: a hidden widget would give up its place in the layout,
    // and the columns of this row would shift against the others.
    SheetParts::dim(menu, 0.0);
  } else {
    menu->setToolTip(L(QStringLiteral("잠그기 · 비밀번호 재설정")));
    // `member` is captured as a copy because the reference points into members_, whose contents
    // can change before the click.
    connect(menu, &QToolButton::clicked, this, [this, member, menu] { memberMenu(member, menu); });
  }
  row->addWidget(menu);
  return w;
}

void AdminSheet::memberMenu(const nlohmann::json& member, QWidget* under) {
  const QString status = field(member, "status");
  const QString login = field(member, "loginId");
  // The key is checked first because operator[] on a const nlohmann::json has undefined behaviour
  // when the key is absent.
  const QString segment = esc(member.contains("memberId") ? member["memberId"] : nlohmann::json());
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("admin.member.menu"));
  // popup() returns at once, so the menu has to outlive this method; it deletes itself when
  // closed. The handlers therefore carry copies of what they need.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  QAction* lock = menu->addAction(status == u"ACTIVE" ? L(QStringLiteral("잠그기")) : L(QStringLiteral("풀기")));
  lock->setObjectName(QStringLiteral("admin.member.lock"));
  QAction* reset = menu->addAction(L(QStringLiteral("비밀번호 재설정…")));
  reset->setObjectName(QStringLiteral("admin.member.reset"));
  lock->setEnabled(status != u"LEFT");
  reset->setEnabled(status != u"LEFT");
  // Taken from the same status as the label, so the request does what the item said even if the
  // list is reloaded while the menu is open. ACTIVE becomes LOCKED, and LOCKED becomes ACTIVE.
  const std::string target = status == u"ACTIVE" ? "LOCKED" : "ACTIVE";
  connect(lock, &QAction::triggered, this, [this, segment, target] {
    nlohmann::json body = nlohmann::json::object();
    body["status"] = target;
    // Captures no pointer to the sheet, since nothing of it is used after the call. The reset
    // below does use it and so carries `self`.
    detach(perform([segment, body](KestrovaClient& client) -> QCoro::Task<void> {
      co_await client.call(QStringLiteral("PATCH"), QStringLiteral("/admin/members/") + segment, body);
    }));
  });
  QPointer<AdminSheet> self(this);
  connect(reset, &QAction::triggered, this, [this, self, segment, login] {
    detach(perform([self, segment, login](KestrovaClient& client) -> QCoro::Task<void> {
      const nlohmann::json reply = co_await client.call(QStringLiteral("POST"), QStringLiteral("/admin/members/") + segment +
                                                                                    QStringLiteral("/password"),
                                                        nlohmann::json::object());
      if (!self) co_return;
      self->setShown(Shown{0, L(QStringLiteral("{0} 의 임시 비밀번호"), login),
                           looseText(reply, "temporaryPassword").value_or(QString()),
                           L(QStringLiteral("그 회원의 로그인은 모두 끝났습니다. 전한 뒤 본인이 「비밀번호 바꾸기」로 바꾸게 하세요."))});
    }));
  });
  // The point (0, height) is the button's lower left corner, so the menu opens directly beneath
  // it.
  menu->popup(under->mapToGlobal(QPoint(0, under->height())));
}
