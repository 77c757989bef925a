/*
 * Shows the unread count on a toolbar button and drops down a popup that lists the notices. The
 * button and the popup keep no copy of notice data: both read it from the shared account and
 * refresh on its change signals. User actions go back to the account through small coroutines, and
 * the result returns as another signal that rebuilds the popup. The popup deletes itself on
 * closing, which is how the button learns that it is gone.
 */
#include "Main/NoticeButton.h"

#include "Account/AccountState.h"
#include "Window/AppModel.h"
#include "Views/AppIcons.h"
#include "Main/MainHooks.h"
#include "Main/MainRules.h"

#include "Views/Look.h"

#include "KestrovaServer/Words.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The key is checked before it is read because indexing a const json object with a missing key is
// undefined. A notice that is no object, a missing key and a value that is no string all give a
// null QString.
QString field(const nlohmann::json& notice, const char* key) {
  return notice.is_object() && notice.contains(key) && notice[key].is_string()
             ? QString::fromStdString(notice[key].get<std::string>())
             : QString();
}

// Arguments are taken by value, so the coroutine frame owns them across the suspension, when the
// popup that started it may already be deleted. With the account gone the task ends without doing
// anything.
QCoro::Task<void> openNotice(QPointer<AccountState> account, QPointer<AppModel> model, nlohmann::json notice) {
  if (!account) co_return;
  auto opening = account->openNotice(std::move(model), std::move(notice));
  co_await opening;
}

QCoro::Task<void> readAll(QPointer<AccountState> account) {
  if (!account) co_return;
  auto reading = account->readAllNotices();
  co_await reading;
}

QCoro::Task<void> switchMail(QPointer<AccountState> account, bool on) {
  if (!account) co_return;
  auto switching = account->switchNoticeMail(on);
  co_await switching;
}

constexpr int listWidth = 360;
constexpr int listMargin = 14;

// One notice: its title (semibold while unread) over its date and rights.
class NoticeRow : public QPushButton {
public:
  // The width its text has inside the list, beside a vertical scroll bar.
  static constexpr int textWidth = listWidth - 2 * listMargin - 16;

  NoticeRow(const nlohmann::json& notice, QWidget* parent) : QPushButton(parent) {
    setObjectName(QStringLiteral("notice.") + field(notice, "noticeId"));
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 6, 0, 6);
    column->setSpacing(2);
    auto* title = new QLabel(field(notice, "title"), this);
    // An absent readOn, or one that is no string, counts as unread, just like an empty one.
    title->setFont(Look::font(Look::Text::body, field(notice, "readOn").isEmpty() ? QFont::DemiBold : QFont::Normal));
    auto* line = new QLabel(MainRules::noticeLine(notice), this);
    line->setFont(Look::font(Look::Text::caption));
    line->setForegroundRole(QPalette::PlaceholderText);
    // Titles and names come from the server and other members: shown as text, never as markup.
    for (QLabel* l : std::initializer_list<QLabel*>{title, line}) {
      l->setTextFormat(Qt::PlainText);
      // The labels cover the button, so they let the mouse through and the whole row reacts as
      // one.
      l->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // A long title wraps within the list's width rather than being cut.
    title->setWordWrap(true);
    column->addWidget(title);
    column->addWidget(line);
    const QMargins m = column->contentsMargins();
    // QPushButton takes its size hint from its own text and icon, both empty here, and not from
    // its layout, so the height is added up by hand. A title wrapped to 40 pixels over a 14 pixel
    // line needs 6 + 6 + 2 + 40 + 14 = 68.
    setMinimumHeight(m.top() + m.bottom() + column->spacing() + title->heightForWidth(textWidth) +
                     line->sizeHint().height());
  }
};

} // namespace

NoticesPopover::NoticesPopover(AccountState& account, AppModel& model, QWidget* parent)
    : QFrame(parent, Qt::Popup), account_(account), model_(&model) {
  setObjectName(QStringLiteral("notices.popover"));
  // Closing must destroy the popup, because NoticeButton::shown() only tests whether its QPointer
  // is still set.
  setAttribute(Qt::WA_DeleteOnClose);
  setFrameShape(QFrame::StyledPanel);
  setFixedWidth(listWidth);
  rows_ = new QVBoxLayout(this);
  rows_->setContentsMargins(listMargin, listMargin, listMargin, listMargin);
  rows_->setSpacing(8);
  connect(&account, &AccountState::noticesChanged, this, &NoticesPopover::rebuild);
  connect(&account, &AccountState::noticesUnreadChanged, this, &NoticesPopover::rebuild);
  connect(&account, &ServerAccount::noticeMailChanged, this, &NoticesPopover::rebuild);
  rebuild();
}

// Throws away the whole content and builds it again from the account, so nothing kept in a widget,
// such as the scroll position, survives a change signal.
void NoticesPopover::rebuild() {
  while (QLayoutItem* it = rows_->takeAt(0)) {
    if (it->widget()) it->widget()->deleteLater();
    // The head row is a nested layout. Its label and button are children of the popover, not of
    // that layout, so deleting the layout alone would leave them on screen.
    if (it->layout()) {
      while (QLayoutItem* inner = it->layout()->takeAt(0)) {
        delete inner->widget();
        delete inner;
      }
    }
    delete it;
  }
  const QPointer<AccountState> account(&account_);

  auto* head = new QHBoxLayout;
  auto* title = new QLabel(L(QStringLiteral("알림")), this);
  title->setFont(Look::font(Look::Text::headline, QFont::DemiBold));
  auto* all = new QPushButton(L(QStringLiteral("모두 읽음")), this);
  all->setObjectName(QStringLiteral("notices.readAll"));
  all->setEnabled(account_.noticesUnread() > 0);
  connect(all, &QPushButton::clicked, this, [account] { start(readAll(account)); });
  head->addWidget(title);
  head->addStretch(1);
  head->addWidget(all);
  rows_->addLayout(head);

  const auto& notices = account_.notices();
  if (notices.empty()) {
    auto* none = new QLabel(L(QStringLiteral("아직 알림이 없습니다. 누가 프로젝트를 공유하면 여기에 바로 옵니다.")), this);
    none->setWordWrap(true);
    none->setFont(Look::font(Look::Text::callout));
    none->setForegroundRole(QPalette::PlaceholderText);
    rows_->addWidget(none);
  }
  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* list = new QWidget;
  auto* column = new QVBoxLayout(list);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  for (const nlohmann::json& notice : notices) {
    auto* row = new NoticeRow(notice, list);
    // The notice is captured by value, since the account's list can change while the row is shown.
    // The weak pointers go into the task as copies, so opening goes on after close() has let the
    // popover go.
    connect(row, &QPushButton::clicked, this, [this, account, notice] {
      const QPointer<AppModel> model = model_;
      close();
      start(openNotice(account, model, notice));
    });
    column->addWidget(row);
    auto* line = new QFrame(list);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    column->addWidget(line);
  }
  column->addStretch(1);
  scroll->setWidget(list);
  // A list hinting at 200 pixels gets 200, one hinting at 900 gets 320 and scrolls.
  scroll->setFixedHeight(std::min(320, list->sizeHint().height()));
  rows_->addWidget(scroll);

  auto* mail = new QCheckBox(L(QStringLiteral("메일로도 받기")), this);
  mail->setObjectName(QStringLiteral("notices.mail"));
  mail->setChecked(account_.noticeMail());
  // The switch shows the account's value, which changes once the server confirms it.
  connect(mail, &QCheckBox::clicked, this, [this, account, mail](bool on) {
    // The click has already flipped the box, so it is put back, and the wanted state travels in
    // the argument. setChecked() does not emit clicked, so this cannot call itself.
    mail->setChecked(account_.noticeMail());
    start(switchMail(account, on));
  });
  rows_->addWidget(mail);
  auto* caption = new QLabel(L(QStringLiteral("앱이 뒤에 있으면 데스크톱 알림으로 알립니다 — 켜고 끄기는 데스크톱의 알림 설정에서 합니다.")), this);
  caption->setWordWrap(true);
  caption->setFont(Look::font(Look::Text::caption));
  caption->setForegroundRole(QPalette::PlaceholderText);
  rows_->addWidget(caption);
  // The popup sits in no layout of its parent, so it has to fit its own height to the new content.
  adjustSize();
}

NoticeButton::NoticeButton(AccountState& account, AppModel& model, QWidget* parent)
    : QToolButton(parent), account_(account), model_(model) {
  setObjectName(QStringLiteral("toolbar.notices"));
  setAutoRaise(true);
  setFocusPolicy(Qt::NoFocus);
  setToolButtonStyle(Qt::ToolButtonIconOnly);
  connect(&account, &AccountState::noticesUnreadChanged, this, &NoticeButton::update);
  connect(this, &QToolButton::clicked, this, [this] { setShown(!shown()); });
  update();
}

// Hides QWidget::update(), so a plain update() call on this class refreshes the content and does
// not merely ask for a repaint.
void NoticeButton::update() {
  const qint64 unread = account_.noticesUnread();
  setText(MainRules::noticeTitle(unread));
  setAccessibleName(text());
  setIcon(AppIcons::icon(MainRules::noticeSymbol(unread)));
  setToolTip(MainRules::noticeTip(unread));
  // With nothing unread the text is still set, for accessibility, but only the icon is drawn.
  setToolButtonStyle(unread > 0 ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
}

void NoticeButton::setShown(bool shown) {
  if (shown == this->shown()) return;
  if (!shown) {
    popover_->close();
    return;
  }
  popover_ = new NoticesPopover(account_, model_, this);
  // Centres the popup below the button: with a button 40 wide, x is 20 - 180 = -160 from its left
  // edge. The popup's fixed width is already valid here, before it is shown.
  popover_->move(mapToGlobal(QPoint(width() / 2 - popover_->width() / 2, height())));
  popover_->show();
}
