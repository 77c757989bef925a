/*
 * Builds a page with a symbol, a title, two buttons and a box of recent projects. The constructor
 * lays out the fixed parts once; rebuild() alone fills the box and decides whether the server
 * button can be pressed. Signals from the model's account queue a rebuild rather than run it, and
 * a click on a row goes back to the model through reopen(). The box's width is set by hand, so
 * resizeEvent() has to set it again whenever the page changes size.
 */
#include "Main/StartView.h"

#include "Views/AppIcons.h"
#include "Views/SymbolLabel.h"
#include "Main/GlassPane.h"
#include "Main/MainHooks.h"
#include "Main/MainRules.h"

#include "Views/PlainTip.h"
#include "Window/AppModel.h"

#include "KestrovaServer/Words.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// One recent entry: icon, name (elided at its end), at least 12 points, location (elided in the
// middle); the whole row reacts to a click.
class RecentRow : public QToolButton {
public:
  // Keeps its own copy of the entry, because the list that rebuild() walks is gone once that call
  // ends. The button gets no text or icon, so the base class paints no content and paintEvent()
  // draws it.
  RecentRow(const RecentFile& entry, QWidget* parent) : QToolButton(parent), entry_(entry) {
    setObjectName(QStringLiteral("start.recent.") + entry.id);
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setToolTip(plainTip(entry.name + QStringLiteral(" — ") + RecentFile::where(entry)));
    setFixedHeight(28);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  const RecentFile& entry() const { return entry_; }

protected:
  void paintEvent(QPaintEvent* e) override {
    QToolButton::paintEvent(e);
    QPainter p(this);
    const QRect r = rect().adjusted(8, 4, -8, -4);
    QColor secondary = palette().color(QPalette::WindowText);
    secondary.setAlphaF(0.55);
    // A pin wins over the kind: a pinned shared entry shows the star, not the two people.
    const QIcon icon = entry_.isPinned() ? AppIcons::icon(QStringLiteral("star.fill"), QColor(0xE8, 0xB3, 0x0B))
                                         : AppIcons::icon(entry_.kind == RecentFile::Kind::local    ? QStringLiteral("doc")
                                                          : entry_.kind == RecentFile::Kind::shared ? QStringLiteral("person.2")
                                                                                                    : QStringLiteral("icloud"),
                                                          secondary);
    icon.paint(&p, QRect(r.left(), r.center().y() - 8, 16, 16));
    const QFontMetrics fm(font());
    const QString where = RecentFile::where(entry_);
    const int nameLeft = r.left() + 26;
    // The location gets at most half the space right of the icon, and the name takes the rest less
    // a gap of 12. In a row 436 wide, r runs from 8 to 427 and nameLeft is 34, so a location 300
    // wide is cut to 196 and the name gets 427 - 34 - 196 - 12 = 185.
    const int whereWidth = std::min(fm.horizontalAdvance(where), (r.right() - nameLeft) / 2);
    const int nameWidth = r.right() - nameLeft - whereWidth - 12;
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRect(nameLeft, r.top(), nameWidth, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
               fm.elidedText(entry_.name, Qt::ElideRight, nameWidth));
    p.setPen(secondary);
    p.drawText(QRect(r.right() - whereWidth, r.top(), whereWidth + 1, r.height()), Qt::AlignVCenter | Qt::AlignRight,
               fm.elidedText(where, Qt::ElideMiddle, whereWidth + 1));
  }

private:
  RecentFile entry_;
};

} // namespace

// 460 wide where there is room; in a narrow canvas it narrows with it rather than being cut.
int StartView::boxWidth(int room) { return std::clamp(room - 2 * 20, 240, 460); }

// The box leaves 20 free on each side within its limits: a page 400 wide gives 360, one 600 wide
// stops at 460 and one 200 wide stops at 240.
void StartView::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (box_) box_->setFixedWidth(boxWidth(width()));
}

StartView::StartView(AppModel& model, const MainHooks& hooks, QWidget* parent)
    : QWidget(parent), model_(model), hooks_(hooks) {
  setObjectName(QStringLiteral("start"));
  auto* outer = new QVBoxLayout(this);
  outer->addStretch(1);
  auto* column = new QVBoxLayout;
  column->setSpacing(18);
  column->setAlignment(Qt::AlignHCenter);

  column->addWidget(new SymbolLabel(QStringLiteral("folder"), 56, QPalette::WindowText, 0.5, this), 0, Qt::AlignHCenter);

  auto* title = new QLabel(L(QStringLiteral("프로젝트를 여세요")), this);
  QFont tf = title->font();
  tf.setPointSizeF(tf.pointSizeF() * 1.45);
  tf.setBold(true);
  title->setFont(tf);
  title->setAlignment(Qt::AlignCenter);
  column->addWidget(title, 0, Qt::AlignHCenter);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(10);
  server_ = new QPushButton(AppIcons::icon(QStringLiteral("icloud.and.arrow.down")), L(QStringLiteral("서버에서 열기…")), this);
  server_->setObjectName(QStringLiteral("start.server"));
  auto* open = new QPushButton(AppIcons::icon(QStringLiteral("folder")), L(QStringLiteral("열기…")), this);
  open->setObjectName(QStringLiteral("start.open"));
  for (QPushButton* b : {server_, open}) {
    b->setMinimumHeight(34);
    b->setIconSize(QSize(18, 18));
    b->setContentsMargins(12, 0, 12, 0);
    buttons->addWidget(b);
  }
  column->addLayout(buttons);
  connect(server_, &QPushButton::clicked, this, [this] {
    if (model_.account().client())
      model_.setDialog(QStringLiteral("projects"));
    else
      model_.setError(L(QStringLiteral("서버에서 열려면 로그인하세요")));
  });
  connect(open, &QPushButton::clicked, this, [this] { model_.chooseFile(); });

  auto* box = new GlassPane(14, this);
  box->setObjectName(QStringLiteral("start.recent"));
  // The page has no real size yet, so this width is provisional until the first resizeEvent().
  box->setFixedWidth(boxWidth(width()));
  rows_ = new QVBoxLayout(box);
  rows_->setContentsMargins(12, 12, 12, 12);
  rows_->setSpacing(2);
  box_ = box;
  column->addWidget(box, 0, Qt::AlignHCenter);

  outer->addLayout(column);
  outer->addStretch(1);

  // A click on a row runs model_.reopen() from inside that row's own signal, and rebuild() deletes
  // the rows. Waiting for the event loop keeps a list change made there from deleting the button
  // that is still emitting. With the view as context, a queued call is dropped if the view goes
  // first.
  auto later = [this] { QTimer::singleShot(0, this, &StartView::rebuild); };
  // The entries shown follow the server's lists too: a project gone from them leaves the page.
  connect(&model.account(), &WindowAccount::recentChanged, this, later);
  connect(&model.account(), &WindowAccount::listsChanged, this, later);
  connect(&model.account(), &WindowAccount::clientChanged, this, later);
  rebuild();
}

void StartView::rebuild() {
  // The server projects sheet comes with its subsystem; until then the button is there and off.
  server_->setEnabled(model_.account().client() != nullptr && hooks_.hasSheet(QStringLiteral("projects")));
  // takeAt() hands over the layout item but not its widget, so both are deleted. They go at once,
  // which leaves no old row beside a new one with the same object name.
  while (QLayoutItem* it = rows_->takeAt(0)) {
    delete it->widget();
    delete it;
  }
  const QList<RecentFile> entries = MainRules::startEntries(model_.shownRecent());
  box_->setVisible(!entries.isEmpty());
  if (entries.isEmpty()) return;
  auto* heading = new QLabel(L(QStringLiteral("즐겨찾기 · 최근 연 파일")), box_);
  QFont hf = heading->font();
  hf.setBold(true);
  heading->setFont(hf);
  heading->setContentsMargins(8, 0, 0, 4);
  rows_->addWidget(heading);
  for (const RecentFile& entry : entries) {
    auto* row = new RecentRow(entry, box_);
    // The entry is captured by value, as the reference points into a list local to this call.
    connect(row, &QToolButton::clicked, this, [this, entry] { model_.reopen(entry); });
    rows_->addWidget(row);
  }
}
