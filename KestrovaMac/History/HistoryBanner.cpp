/*
 * Keeps a bar in step with the window model: each watched signal leads to refresh(), which derives
 * the state, rebuilds the row if its content differs and, in a comparison, requests counts for a
 * new key. The counts arrive asynchronously and come back through refresh(), so build() is the
 * single place that creates the row's widgets. Two strings prevent needless work, builtFor_ for
 * the widgets and countedKey_ for the request, while ticket_ discards answers that were overtaken.
 */
#include "History/HistoryBanner.h"

#include "Window/AppModel.h"

#include "KestrovaServer/Words.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {

// A small square of the legend colour.
class Swatch : public QWidget {
public:
  Swatch(QColor colour, QWidget* parent) : QWidget(parent), colour_(colour) { setFixedSize(10, 10); }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour_);
    p.drawRoundedRect(QRectF(rect()), 2, 2);
  }

private:
  QColor colour_;
};

QPushButton* button(QWidget* parent, const QString& text, const QString& name) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  QFont f = b->font();
  f.setPointSizeF(f.pointSizeF() * 0.92);
  b->setFont(f);
  return b;
}

} // namespace

HistoryBanner::HistoryBanner(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  row_ = new QHBoxLayout(this);
  row_->setContentsMargins(14, 7, 14, 7);
  row_->setSpacing(10);
  // One slot serves all five signals, as refresh() works from the model's current values and not
  // from what changed; repeated signals cost little because of its two keys.
  for (auto signal : {&AppModel::pastChanged, &AppModel::comparedChanged, &AppModel::diagramIdChanged,
                      &AppModel::openedChanged, &AppModel::engineChanged})
    connect(&model_, signal, this, &HistoryBanner::refresh);
  refresh();
}

QString HistoryBanner::countKey(const std::optional<QString>& diagram, std::optional<std::int64_t> opened,
                                std::int64_t compared) {
  // For example, diagram "d1" with no opened revision, compared with revision 7, gives "d1|-1|7".
  return diagram.value_or(QString()) + QLatin1Char('|') + QString::number(opened.value_or(-1)) + QLatin1Char('|') +
         QString::number(compared);
}

void HistoryBanner::refresh() {
  const QString state = model_.past() ? QStringLiteral("past") : model_.compared() ? QStringLiteral("compare") : QString();
  // The shape collects what the row is built from, apart from the counts. Anything new that
  // build() shows from the model has to be added here, or the bar will keep the old value.
  QString shape = state;
  if (model_.past()) {
    const auto& past = *model_.past();
    shape += QString::number(past.revision) + past.name + past.access.join(QLatin1Char(' '));
  } else if (model_.compared()) {
    shape += model_.compared()->label;
  }
  state_ = state;
  setObjectName(state == u"past" ? QStringLiteral("past.banner") : state == u"compare" ? QStringLiteral("compare.banner")
                                                                                        : QStringLiteral("history.banner"));
  if (shape != builtFor_) {
    builtFor_ = shape;
    build();
  }
  if (state == u"compare") {
    const QString key = countKey(model_.diagramId(), model_.opened() ? model_.opened()->revision : std::nullopt,
                                 model_.compared()->revision);
    if (key != countedKey_) {
      // Stored before asking, because askCounts() can call refresh() again at once; the key then
      // matches and the nested call doesn't ask a second time.
      countedKey_ = key;
      askCounts();
    }
  } else {
    countedKey_.clear(); // coming back into view asks again
    // An answer still on its way now carries an old ticket and is dropped when it arrives.
    ++ticket_;
  }
}

void HistoryBanner::build() {
  // takeAt() hands over the layout item, but its widget still belongs to the banner, so both need
  // removing. The widget goes with deleteLater() because a rebuild may start inside the click of
  // one of these very buttons.
  while (QLayoutItem* item = row_->takeAt(0)) {
    if (QWidget* w = item->widget()) w->deleteLater();
    delete item;
  }
  setVisible(!state_.isEmpty());
  if (state_.isEmpty()) {
    emit reshaped();
    return;
  }
  QPointer<AppModel> m(&model_);
  if (state_ == u"past") {
    // A copy, captured by the click handlers below, so they act on the revision this row was built
    // for even if the model's value has since changed.
    const PastRevision past = *model_.past();
    auto* title = new QLabel(L(QStringLiteral("r{0} 판 — 보기만"), QString::number(past.revision)), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    row_->addWidget(title);
    auto* line = new QLabel(L(QStringLiteral("「{0}」의 지난 판입니다"), past.name), this);
    line->setTextFormat(Qt::PlainText); // the project's name as typed
    line->setForegroundRole(QPalette::PlaceholderText);
    row_->addWidget(line);
    auto* now = button(this, L(QStringLiteral("지금 판 열기")), QStringLiteral("past.now"));
    connect(now, &QPushButton::clicked, this, [m, past] {
      if (m) m->open(past.projectId, past.name); // runs on by itself
    });
    row_->addWidget(now);
    // Restoring is offered only when the access list of the past revision contains this entry; the
    // other two buttons don't depend on it.
    if (past.access.contains(QStringLiteral("saveOwner"))) {
      auto* restore = button(this, L(QStringLiteral("이 판으로 되돌리기")), QStringLiteral("past.restore"));
      connect(restore, &QPushButton::clicked, this, [m, past] {
        if (m) m->askRestore(past.revision); // runs on by itself
      });
      row_->addWidget(restore);
    }
    auto* saveNew = button(this, L(QStringLiteral("새 프로젝트로 저장")), QStringLiteral("past.saveNew"));
    saveNew->setToolTip(
        L(QStringLiteral("이 판을 내 서버 프로젝트로 — 이름은 「{0} (r{1})」"), past.name, QString::number(past.revision)));
    connect(saveNew, &QPushButton::clicked, this, [m] {
      if (m) m->upload(); // runs on by itself
    });
    row_->addWidget(saveNew);
  } else {
    auto* title = new QLabel(L(QStringLiteral("비교: {0} → 지금"), model_.compared()->label), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    row_->addWidget(title);
    // Until a first answer arrives, or after a failed one, the legend reads 0 in all three places.
    const Counts shown = counts_.value_or(Counts{});
    addKey(QColor::fromRgbF(0.18f, 0.64f, 0.31f), L(QStringLiteral("더해짐 {0}"), QString::number(shown.added)));
    addKey(QColor::fromRgbF(0.85f, 0.47f, 0.02f), L(QStringLiteral("바뀜 {0}"), QString::number(shown.changed)));
    addKey(QColor::fromRgbF(0.81f, 0.13f, 0.18f), L(QStringLiteral("지워짐 {0}"), QString::number(shown.removed)));
    auto* off = button(this, L(QStringLiteral("비교 끄기")), QStringLiteral("compare.off"));
    connect(off, &QPushButton::clicked, this, [m] {
      if (m) m->compare(std::nullopt, QString()); // runs on by itself
    });
    row_->addWidget(off);
  }
  adjustSize();
  emit reshaped();
}

void HistoryBanner::addKey(const QColor& colour, const QString& text) {
  auto* key = new QWidget(this);
  auto* kl = new QHBoxLayout(key);
  kl->setContentsMargins(0, 0, 0, 0);
  kl->setSpacing(4);
  kl->addWidget(new Swatch(colour, key), 0, Qt::AlignVCenter);
  auto* label = new QLabel(text, key);
  label->setObjectName(QStringLiteral("compare.count"));
  kl->addWidget(label);
  row_->addWidget(key);
}

void HistoryBanner::askCounts() {
  if (!model_.diagramId()) return; // the counts stay as they are
  const std::shared_ptr<CoreEngine> engine = model_.engine();
  // Taking the next number makes this the latest request: if one with ticket 4 is still running
  // when ticket 5 is issued, the answer to 4 is ignored, whichever arrives first.
  const std::int64_t ticket = ++ticket_;
  if (!engine) {
    counts_.reset();
    // The counts are not part of the shape, so without this the row would count as up to date and
    // keep its old figures.
    builtFor_.clear();
    refresh();
    return;
  }
  QPointer<HistoryBanner> self(this);
  // Everything is passed as a parameter and nothing captured: the parameters live in the
  // coroutine's frame, whereas the lambda object is gone once this statement ends, with the
  // coroutine possibly still suspended. The shared pointer also keeps the engine alive until the
  // answer is in.
  [](QPointer<HistoryBanner> self, std::shared_ptr<CoreEngine> engine, QString diagram, std::int64_t ticket) -> QCoro::Task<void> {
    std::optional<Counts> counts;
    try {
      if (const auto answer = co_await engine->compareCounts(diagram)) counts = Counts{answer->added, answer->changed, answer->removed};
    } catch (...) {
    }
    // The banner is checked before its ticket is read, since it may have been destroyed during the
    // await.
    if (!self || ticket != self->ticket_) co_return;
    self->counts_ = counts;
    self->builtFor_.clear(); // the legend shows the new figures
    self->refresh();
  }(self, engine, *model_.diagramId(), ticket);
}
