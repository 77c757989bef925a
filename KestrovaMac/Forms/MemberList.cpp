/*
 * Shows a set of rows as a list with buttons under it and mirrors a choice that the owner holds. A
 * press or a key move hands the new id to choose_; the owner stores it and calls follow(), which
 * reads it back through current() and sets the highlighted row, the enabled buttons and the detail
 * card. The buttons pass the current id to the owner's actions. rows_ stays as the constructor got
 * it, so added, removed or moved members need a new widget.
 */
#include "Forms/MemberList.h"

#include "Forms/FormCard.h"

#include "KestrovaServer/Words.h"
#include "Views/AppIcons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>


// 24 is the row height set in the size hints below, and 8 is added once: 3 rows give 80, 8 rows
// give 200, and 9 would give 224 but stop at 220, from where the list scrolls.
int MemberList::listHeight(int rows) { return std::min(24 * rows + 8, 220); }

MemberList::MemberList(const QString& title, QList<Row> rows, std::function<QString()> chosen,
                       std::function<void(const QString&)> choose, const QString& id, Actions actions, QWidget* parent)
    : QWidget(parent), rows_(std::move(rows)), chosen_(std::move(chosen)), choose_(std::move(choose)),
      actions_(std::move(actions)), id_(id) {
  setObjectName(id);
  stack_ = new QVBoxLayout(this);
  stack_->setContentsMargins(0, 0, 0, 0);
  stack_->setSpacing(6);
  auto* header = new QLabel(title + QLatin1Char(' ') + QString::number(rows_.size()), this);
  header->setObjectName(id + QStringLiteral(".header"));
  QFont bold = header->font();
  bold.setBold(true);
  header->setFont(bold);
  header->setContentsMargins(0, 6, 0, 0);
  stack_->addWidget(header);

  // Without rows list_ stays null, which follow() tests before it touches the list.
  if (rows_.isEmpty()) {
    auto* empty = new QLabel(L(QStringLiteral("{0}이(가) 없습니다 — ＋ 로 더하세요."), title), this);
    empty->setObjectName(id + QStringLiteral(".empty"));
    empty->setWordWrap(true);
    empty->setForegroundRole(QPalette::PlaceholderText);
    QFont caption = empty->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    empty->setFont(caption);
    stack_->addWidget(empty);
  } else {
    list_ = new QListWidget(this);
    list_->setObjectName(id + QStringLiteral(".list"));
    list_->setAlternatingRowColors(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setFixedHeight(listHeight(int(rows_.size())));
    for (const Row& r : rows_) {
      auto* item = new QListWidgetItem(list_);
      item->setData(Qt::UserRole, r.id);
      item->setSizeHint(QSize(0, 24));
      auto* row = new QWidget;
      row->setObjectName(id + QStringLiteral(".row.") + r.id);
      auto* line = new QHBoxLayout(row);
      line->setContentsMargins(4, 0, 4, 0);
      line->setSpacing(6);
      auto* label = new QLabel(r.label, row);
      label->setTextFormat(Qt::PlainText);
      line->addWidget(label);
      line->addSpacing(4);
      line->addStretch(1);
      auto* note = new QLabel(r.note, row);
      note->setTextFormat(Qt::PlainText);
      note->setForegroundRole(QPalette::PlaceholderText);
      QFont caption = note->font();
      caption.setPointSizeF(caption.pointSizeF() * 0.85);
      note->setFont(caption);
      line->addWidget(note);
      // The list takes over the row widget, which is why it was made without a parent.
      list_->setItemWidget(item, row);
    }
    stack_->addWidget(list_);
    // One press can raise this signal and currentItemChanged; the comparison with the owner's
    // choice drops the second once the first is stored. A press on the row that is already current
    // raises this one alone.
    connect(list_, &QListWidget::itemPressed, this, [this](QListWidgetItem* item) {
      const QString member = item->data(Qt::UserRole).toString();
      if (member != chosen_()) choose_(member);
    });
    connect(list_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
      // Keys move the choice as clicks do.
      if (item && item->data(Qt::UserRole).toString() != chosen_()) choose_(item->data(Qt::UserRole).toString());
    });
  }

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(2);
  QToolButton* add = button(QStringLiteral("plus"), L(QStringLiteral("{0} 추가"), title), QStringLiteral(".add"));
  remove_ = button(QStringLiteral("minus"), L(QStringLiteral("고른 {0} 삭제"), title), QStringLiteral(".delete"));
  // The icon set has no "more" sign; the information sign stands for it.
  open_ = button(QStringLiteral("info.circle"), L(QStringLiteral("자세히")), QStringLiteral(".open"));
  up_ = button(QStringLiteral("chevron.up"), L(QStringLiteral("위로")), QStringLiteral(".up"));
  down_ = button(QStringLiteral("chevron.down"), L(QStringLiteral("아래로")), QStringLiteral(".down"));
  buttons->addWidget(add);
  buttons->addWidget(remove_);
  buttons->addStretch(1);
  buttons->addWidget(open_);
  buttons->addWidget(up_);
  buttons->addWidget(down_);
  stack_->addLayout(buttons);

  connect(add, &QToolButton::clicked, this, [this] {
    if (actions_.add) actions_.add();
  });
  // Each button reads the choice again when it fires: a member gone meanwhile is no choice.
  connect(remove_, &QToolButton::clicked, this, [this] {
    if (const QString m = current(); !m.isEmpty() && actions_.remove) actions_.remove(m);
  });
  connect(open_, &QToolButton::clicked, this, [this] {
    if (const QString m = current(); !m.isEmpty() && actions_.open) actions_.open(m);
  });
  for (const auto& [b, step] : {std::pair{up_, -1}, std::pair{down_, 1}})
    connect(b, &QToolButton::clicked, this, [this, step] {
      if (const QString m = current(); !m.isEmpty() && actions_.move) actions_.move(m, step);
    });
  // This first follow() already calls chosen_ and perhaps actions_.detail, so the owner must be
  // ready for both before it makes the list.
  follow();
}

QToolButton* MemberList::button(const QString& symbol, const QString& help, const QString& suffix) {
  auto* b = new QToolButton(this);
  b->setObjectName(id_ + suffix);
  b->setAutoRaise(true);
  b->setIcon(AppIcons::icon(symbol));
  b->setToolTip(help);
  b->setAccessibleName(help);
  return b;
}

QString MemberList::current() const {
  const QString chosen = chosen_();
  if (chosen.isEmpty()) return {};
  for (const Row& r : rows_)
    if (r.id == chosen) return chosen;
  return {};
}

void MemberList::follow() {
  const QString member = current();
  // current() returned an id found in rows_, so the search cannot run off the end; -1 stands for
  // no choice.
  const int at = member.isEmpty() ? -1
                                  : int(std::find_if(rows_.begin(), rows_.end(), [&](const Row& r) { return r.id == member; }) -
                                        rows_.begin());
  if (list_) {
    // The row set here mirrors the owner's choice, so the list's signals are held back from
    // reaching choose_.
    const QSignalBlocker quiet(list_);
    list_->setCurrentRow(at);
    if (at < 0) list_->clearSelection();
  }
  remove_->setEnabled(at >= 0);
  open_->setEnabled(at >= 0);
  // The first row cannot go up and the last cannot go down: of 3 rows, row 0 has only down and row
  // 2 only up.
  up_->setEnabled(at > 0);
  down_->setEnabled(at >= 0 && at < rows_.size() - 1);
  // Another member gets a detail of its own, its fields starting from that member's values.
  if (detail_ && detailOf_ == member) return;
  // Deleting the card also takes it out of stack_; on the first call the pointer is null and
  // delete does nothing.
  delete detail_;
  detail_ = nullptr;
  // Noted before the returns below. When no detail was made, detail_ stays null, so the early
  // return above is not taken and the next follow() asks for one again.
  detailOf_ = member;
  if (member.isEmpty() || !actions_.detail) return;
  QWidget* inner = actions_.detail(member);
  if (!inner) return;
  detail_ = new FormCard(QStringLiteral("memberDetail"), this);
  auto* card = new QVBoxLayout(detail_);
  card->setContentsMargins(8, 8, 8, 8);
  card->setSpacing(6);
  // The layout gives the parentless inner widget to the card, so that deleting detail_ deletes it
  // too.
  card->addWidget(inner);
  stack_->addWidget(detail_);
  detail_->show();
}
