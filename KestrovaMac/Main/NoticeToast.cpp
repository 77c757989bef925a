/*
 * Shows the account's current banner notice as a clickable pane that slides in from the top of its
 * parent. The account's signal drives refresh(), which hides the pane or fills, shows and places
 * it. A click hands the notice back to the account and leaves the hiding to the signal that
 * follows. The owner of the parent widget has to call place() when the parent's size changes,
 * since nothing here watches for that.
 */
#include "Main/NoticeToast.h"

#include "Account/AccountState.h"
#include "Views/AppIcons.h"
#include "Main/GlassPane.h"
#include "Main/MainHooks.h"
#include "Window/AppModel.h"

#include "Views/Look.h"

#include "KestrovaServer/Words.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace {

constexpr int margin = 12;   // around the banner
constexpr int maxWidth = 360;

QCoro::Task<void> openNotice(QPointer<AccountState> account, QPointer<AppModel> model, nlohmann::json notice) {
  if (!account) co_return;
  auto opening = account->openNotice(std::move(model), std::move(notice));
  co_await opening;
}

} // namespace

NoticeToast::NoticeToast(AccountState& account, AppModel& model, QWidget* parent)
    : QPushButton(parent), account_(&account), model_(&model) {
  setObjectName(QStringLiteral("notice.toast"));
  setFlat(true);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 10, 16, 10);
  column->setSpacing(2);
  // The bell is drawn from the bundled symbols: this desktop may have no emoji font for it.
  auto* head = new QHBoxLayout;
  head->setSpacing(6);
  auto* bell = new QLabel(this);
  // The bell is a square as high as one line of body text, so with top alignment it stays beside
  // the first line of a wrapped title.
  const int side = QFontMetrics(Look::font(Look::Text::body)).height();
  bell->setPixmap(AppIcons::icon(QStringLiteral("bell.badge.fill")).pixmap(side, side));
  bell->setAttribute(Qt::WA_TransparentForMouseEvents);
  head->addWidget(bell, 0, Qt::AlignTop);
  title_ = new QLabel(this);
  title_->setTextFormat(Qt::PlainText); // the server's text, never markup
  title_->setFont(Look::font(Look::Text::body, QFont::DemiBold));
  title_->setWordWrap(true);
  title_->setAttribute(Qt::WA_TransparentForMouseEvents);
  head->addWidget(title_, 1);
  column->addLayout(head);
  auto* hint = new QLabel(L(QStringLiteral("누르면 엽니다")), this);
  hint->setFont(Look::font(Look::Text::caption));
  hint->setForegroundRole(QPalette::PlaceholderText);
  hint->setAttribute(Qt::WA_TransparentForMouseEvents);
  column->addWidget(hint);
  connect(&account, &AccountState::noticeToastChanged, this, &NoticeToast::refresh);
  connect(this, &QPushButton::clicked, this, [this] {
    if (!account_ || !account_->noticeToast()) return;
    // Reading the notice takes the banner away at once (the account clears it first).
    start(openNotice(account_, model_, *account_->noticeToast()));
  });
  // Picks up a notice that was already waiting before this window had a banner, and hides the pane
  // otherwise.
  refresh();
}

void NoticeToast::refresh() {
  const auto& notice = account_ ? account_->noticeToast() : std::optional<nlohmann::json>();
  if (!notice) {
    hide();
    return;
  }
  const auto title = notice->find("title");
  title_->setText(title != notice->end() && title->is_string() ? QString::fromStdString(title->get<std::string>()) : QString());
  // Read before show(), which would make it false. A notice that replaces a visible one changes
  // the text in place without a second slide.
  const bool entering = !isVisible();
  show();
  // place() returns early on a hidden widget, so it has to follow show(), and the slide below
  // needs the position it sets.
  place();
  raise();
  if (!entering) return;
  // In from the top edge, easing out.
  auto* slide = new QPropertyAnimation(this, "pos", this);
  slide->setDuration(250);
  slide->setEasingCurve(QEasingCurve::OutCubic);
  // Starts just out of sight: placed at y 12 with a height of 60, the pane begins at 12 - 72 =
  // -60, its lower edge on the parent's top.
  slide->setStartValue(pos() - QPoint(0, height() + margin));
  slide->setEndValue(pos());
  slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void NoticeToast::place() {
  if (!parentWidget() || !isVisible()) return;
  // A parent 1000 wide gives 360, one of 300 gives 276, and one of 150 gives the minimum of 160,
  // which then reaches past its left edge.
  const int width = std::min(maxWidth, std::max(160, parentWidget()->width() - 2 * margin));
  // The title wraps, so the height depends on the width just chosen.
  const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : sizeHint().height();
  setGeometry(parentWidget()->width() - margin - width, margin, width, height);
}

// The base class is not called, so no button frame or pressed look appears. The labels are child
// widgets and paint themselves on top.
void NoticeToast::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  GlassPane::paint(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, palette());
}
