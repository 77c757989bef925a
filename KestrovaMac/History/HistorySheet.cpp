/*
 * Shows a server project's history in a window-modal dialog and starts viewing, comparing,
 * restoring and naming from its rows. Server answers land in items_, versions_, head_ and
 * problem_, and rebuild() then throws away the whole scrolled list and builds a new one from those
 * fields. Whatever must outlast a rebuild, such as the typed name and note, the open naming form
 * or the folded groups, therefore lives in members and not in widgets. Requests run as coroutines
 * that may outlive the sheet, so each holds a QPointer to it and tests that after the await before
 * touching a member.
 */
#include "History/HistorySheet.h"

#include "History/HistoryGroups.h"
#include "Window/AppModel.h"
#include "Window/WindowError.h"

#include "KestrovaServer/KestrovaClient.h"
#include "KestrovaServer/Words.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A plain frame is drawn in its foreground colour, so the Mid role sets the shade and lets the
// line follow the palette.
QFrame* divider(QWidget* parent = nullptr) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Plain);
  line->setForegroundRole(QPalette::Mid);
  return line;
}

QLabel* secondary(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText); // edit names and labels carry people's texts
  label->setForegroundRole(QPalette::PlaceholderText);
  return label;
}

QLabel* revisionLabel(qint64 revision, QWidget* parent) {
  auto* label = secondary(QStringLiteral("r") + QString::number(revision), parent);
  // One fixed width makes the next column start at the same place whether the row says r7 or
  // r1200.
  label->setFixedWidth(46);
  return label;
}

QPushButton* small(const QString& text, const QString& name, const QString& tip, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  b->setToolTip(tip);
  QFont f = b->font();
  f.setPointSizeF(f.pointSizeF() * 0.9);
  b->setFont(f);
  // Push buttons in a dialog are auto-default unless told otherwise, and Return in a name field
  // could then press one of them. Turning it off leaves Return to the naming form's own default
  // button.
  b->setAutoDefault(false);
  return b;
}

// A label cut at its end to the width it is given.
class CutLabel : public QLabel {
public:
  // The base QLabel gets no text: full_ alone is measured and painted, so the label cannot draw an
  // uncut copy under the cut one.
  CutLabel(QString text, QWidget* parent) : QLabel(parent), full_(std::move(text)) {
    setToolTip(full_); // the whole text, wherever the row cuts it
    setMinimumWidth(20);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  }
  // The hint asks for the width of the full text, so a row with room shows it uncut. The small
  // minimum below lets the layout squeeze the label instead of widening the row.
  QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(full_) + 2, QLabel::sizeHint().height()}; }
  QSize minimumSizeHint() const override { return {20, QLabel::minimumSizeHint().height()}; }

protected:
  // The text is cut afresh on every paint for the current width, so a resize needs no bookkeeping.
  // drawText also shows markup characters literally. The pen follows the foreground role, which is
  // how callers get the dimmed variant.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(palette().color(foregroundRole()));
    p.setFont(font());
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, fontMetrics().elidedText(full_, Qt::ElideRight, width()));
  }

private:
  QString full_;
};

// The tag of a version name: a faint accent capsule.
class Tag : public QLabel {
public:
  Tag(const QString& name, QWidget* parent) : QLabel(QStringLiteral("🏷 ") + name, parent) {
    // The side margins keep the text clear of the capsule's round ends.
    setContentsMargins(6, 1, 6, 1);
    QFont f = font();
    f.setPointSizeF(f.pointSizeF() * 0.85);
    setFont(f);
  }

protected:
  // The capsule goes down first and QLabel then draws the text over it. A radius of half the
  // height makes the ends semicircles: a tag 18 pixels high gets a radius of 9.
  void paintEvent(QPaintEvent* e) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette().color(QPalette::Highlight);
    fill.setAlphaF(0.16f);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    QLabel::paintEvent(e);
  }
};

// A group header: the whole row takes the click.
class GroupHeader : public QWidget {
public:
  GroupHeader(std::function<void()> click, QWidget* parent) : QWidget(parent), click_(std::move(click)) {
    setCursor(Qt::PointingHandCursor);
  }

protected:
  // The labels inside the header do not handle mouse events, so a click on them arrives here as
  // well. The callback runs while this handler is still active and must not delete the header
  // directly.
  void mouseReleaseEvent(QMouseEvent*) override { click_(); }

private:
  std::function<void()> click_;
};

} // namespace

QString HistorySheet::trimmed(const QString& text) {
  // Only spaces and tabs are taken off; other white space stays. For a tab, a space, "v1" and a
  // space, from stops at 2 and to at 4, which leaves "v1". In an all-blank text from runs up to
  // to, the second loop does nothing and the result is empty.
  qsizetype from = 0, to = text.size();
  while (from < to && (text[from] == u' ' || text[from] == u'\t')) ++from;
  while (to > from && (text[to - 1] == u' ' || text[to - 1] == u'\t')) --to;
  return text.mid(from, to - from);
}

HistorySheet::HistorySheet(AppModel& model, OpenWindow openWindow, QWidget* parent)
    : QDialog(parent), model_(model), openWindow_(std::move(openWindow)) {
  setObjectName(QStringLiteral("history.sheet"));
  setWindowModality(Qt::WindowModal);
  setWindowTitle(L(QStringLiteral("변경 기록")));
  setFixedSize(880, 620);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new QWidget(this);
  auto* hl = new QHBoxLayout(header);
  hl->setContentsMargins(16, 16, 16, 16);
  hl->setSpacing(12);
  auto* title = new QLabel(L(QStringLiteral("변경 기록")), header);
  QFont tf = title->font();
  tf.setPointSizeF(tf.pointSizeF() * 1.35);
  tf.setBold(true);
  title->setFont(tf);
  hl->addWidget(title);
  hl->addStretch(1);
  onlyBox_ = new QCheckBox(header);
  onlyBox_->setObjectName(QStringLiteral("history.only"));
  // A new filter starts again at the first page. The old rows stay on screen until the answer
  // arrives, because load() clears them only then.
  connect(onlyBox_, &QCheckBox::toggled, this, [this](bool on) {
    if (on == only_) return;
    only_ = on;
    load(std::nullopt);
  });
  hl->addWidget(onlyBox_);
  refresh_ = new QPushButton(L(QStringLiteral("새로 고침")), header);
  refresh_->setObjectName(QStringLiteral("history.refresh"));
  refresh_->setAutoDefault(false);
  connect(refresh_, &QPushButton::clicked, this, [this] { load(std::nullopt); });
  hl->addWidget(refresh_);
  column->addWidget(header);
  column->addWidget(divider(this));

  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("history.list"));
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  // With the bar always present the rows keep one width whether or not the list overflows.
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  column->addWidget(scroll_, 1);
  column->addWidget(divider(this));

  auto* foot = new QWidget(this);
  auto* fl = new QHBoxLayout(foot);
  fl->setContentsMargins(16, 16, 16, 16);
  footText_ = secondary(QString(), foot);
  fl->addWidget(footText_);
  fl->addStretch(1);
  auto* close = new QPushButton(L(QStringLiteral("닫기")), foot);
  close->setObjectName(QStringLiteral("history.close"));
  close->setAutoDefault(false);
  connect(close, &QPushButton::clicked, this, &QDialog::reject); // Escape rejects too
  fl->addWidget(close);
  column->addWidget(foot);

  // onlyDiagramName() depends on both of these model values, so a change of either can show, hide
  // or rename the filter box.
  connect(&model_, &AppModel::diagramIdChanged, this, &HistorySheet::refreshHeader);
  connect(&model_, &AppModel::openedChanged, this, &HistorySheet::refreshHeader);
  // Must come after all the widgets above exist, since rebuild() and refreshHeader() use them
  // unchecked. Running it before load() also gives the sheet its content when load() returns early
  // for want of a client or project.
  rebuild();
  load(std::nullopt);
}

// Empty when no diagram is current, no project is open, or the current id is not among the
// project's diagrams. The filter box is hidden in each of these cases.
std::optional<QString> HistorySheet::onlyDiagramName() const {
  if (!model_.diagramId() || !model_.opened()) return std::nullopt;
  for (const auto& d : model_.opened()->diagrams)
    if (d.id == *model_.diagramId()) return d.name;
  return std::nullopt;
}

// Called by every rebuild(), so a change of loading_ reaches the refresh button that way. Until
// the first answer head_ is empty and the footer stays blank.
void HistorySheet::refreshHeader() {
  const auto name = onlyDiagramName();
  onlyBox_->setVisible(name.has_value());
  if (name) onlyBox_->setText(L(QStringLiteral("이 다이어그램만(「{0}」)"), *name));
  refresh_->setEnabled(!loading_);
  footText_->setText(head_ ? L(QStringLiteral("지금 r{0} · r{1} 까지 볼 수 있음"), QString::number(head_->revision),
                               QString::number(head_->floor))
                           : QString());
}

// Without a value it asks for the newest page, which replaces the list; with one it asks for the
// page that continues from there, which is appended.
void HistorySheet::load(std::optional<qint64> before) {
  const auto client = model_.account().client();
  const auto project = model_.historyProject();
  if (!client || !project) return;
  // A first-page request takes a new ticket, while a further page borrows the current one. Say the
  // ticket is 3 when "more" is pressed and the filter is then toggled: the new request carries 4,
  // and the late page with 3 is dropped on arrival.
  const std::int64_t ticket = before ? firstTicket_ : ++firstTicket_;
  loading_ = true;
  problem_.reset();
  const std::optional<QString> diagram = only_ ? model_.diagramId() : std::nullopt;
  // Shows the waiting state at once: the old error goes and the refresh and "more" buttons are
  // disabled.
  rebuild();
  QPointer<HistorySheet> self(this);
  // The lambda captures nothing and takes all it needs as parameters. Parameters are copied into
  // the coroutine's frame, whereas captures would die with the temporary lambda at the end of this
  // statement, while the request is still running.
  [](QPointer<HistorySheet> self, std::shared_ptr<KestrovaClient> client, QString project, std::optional<qint64> before,
     std::optional<QString> diagram, std::int64_t ticket) -> QCoro::Task<void> {
    std::optional<ProjectHistory> page;
    std::exception_ptr failure;
    try {
      page = co_await client->history(project, before, pageSize, diagram);
    } catch (...) {
      // The failure is kept and not shown here, so that an outdated request's error is dropped by
      // the same ticket test as an outdated page.
      failure = std::current_exception();
    }
    // A page asked for before the filter changed belongs to a list no longer shown.
    if (!self || ticket != self->firstTicket_) co_return;
    // Reached only by an answer to the current ticket. A dropped one leaves loading_ alone, since
    // a newer request is still under way.
    self->loading_ = false;
    if (failure) {
      self->problem_ = WindowErrors::describe(failure);
    } else {
      // Clearing waits for a successful first page, so a failed refresh keeps the earlier rows
      // below the error message.
      if (!before) self->items_.clear();
      for (auto& item : page->items) self->items_.push_back(std::move(item));
      // Versions and head come with every page and are replaced whole; only the items accumulate.
      // An empty next means the last page, and the "more" button then disappears.
      self->versions_ = std::move(page->versions);
      self->head_ = Head{page->revision, page->floor, page->next};
    }
    self->rebuild();
  }(self, client, *project, before, diagram, ticket);
}

void HistorySheet::view(qint64 revision) {
  const auto project = model_.historyProject();
  if (!project || !openWindow_) return;
  // The name comes from the past revision if this window shows one, else from the opened project,
  // and failing both the project id stands in.
  const QString name = model_.past() ? model_.past()->name : model_.opened() ? model_.opened()->name : *project;
  WindowTarget target;
  target.project = *project;
  target.name = name;
  target.diagram = model_.diagramId();
  target.revision = revision;
  openWindow_(target);
}

// Relies on its caller to have refused a blank name. Name and note are copied before the request,
// so typing on meanwhile does not alter what is sent.
void HistorySheet::name(qint64 revision) {
  const auto client = model_.account().client();
  const auto project = model_.historyProject();
  if (!client || !project) return;
  const QString name = trimmed(newName_);
  const QString note = trimmed(newNote_);
  QPointer<HistorySheet> self(this);
  [](QPointer<HistorySheet> self, std::shared_ptr<KestrovaClient> client, QString project, qint64 revision, QString name,
     QString note) -> QCoro::Task<void> {
    try {
      // Named outside the co_await: g++ 12 destroys a conditional's temporary in one twice.
      const std::optional<QString> noted = note.isEmpty() ? std::nullopt : std::optional(note);
      auto versions = co_await client->addVersion(project, revision, name, noted);
      if (!self) co_return;
      self->versions_ = std::move(versions);
      // Only success closes the form. After a failure naming_ stays set, and the rebuild shows the
      // error with the form and its typed text still there.
      self->naming_.reset();
    } catch (...) {
      if (!self) co_return;
      self->problem_ = WindowErrors::describe(std::current_exception());
    }
    self->rebuild();
  }(self, client, *project, revision, name, note);
}

// Deletes by version id and not by revision, because one revision may carry several names.
void HistorySheet::unname(NamedVersion version) {
  const auto client = model_.account().client();
  const auto project = model_.historyProject();
  if (!client || !project) return;
  QPointer<HistorySheet> self(this);
  [](QPointer<HistorySheet> self, std::shared_ptr<KestrovaClient> client, QString project, qint64 versionId) -> QCoro::Task<void> {
    try {
      auto versions = co_await client->deleteVersion(project, versionId);
      if (!self) co_return;
      self->versions_ = std::move(versions);
    } catch (...) {
      if (!self) co_return;
      self->problem_ = WindowErrors::describe(std::current_exception());
    }
    self->rebuild();
  }(self, client, *project, version.versionId);
}

void HistorySheet::rebuild() {
  refreshHeader();
  // These pointers belong to forms in the list about to be discarded; nameForm() adds the new ones
  // during the build.
  addButtons_.clear();
  // Read before the content is swapped and put back at the end, so that folding a group or opening
  // a form does not throw the reader to the top.
  const int scrolled = scroll_->verticalScrollBar() ? scroll_->verticalScrollBar()->value() : 0;
  auto* content = new QWidget;
  auto* list = new QVBoxLayout(content);
  list->setContentsMargins(16, 16, 16, 16);
  list->setSpacing(4);
  list->setAlignment(Qt::AlignTop);

  if (problem_) {
    auto* problem = new QLabel(*problem_, content);
    problem->setObjectName(QStringLiteral("history.problem"));
    problem->setWordWrap(true);
    QPalette p = problem->palette();
    p.setColor(QPalette::WindowText, QColor(0xd0, 0x30, 0x30));
    problem->setPalette(p);
    list->addWidget(problem);
    list->addSpacing(6);
  }
  if (!versions_.empty()) {
    auto* heading = secondary(L(QStringLiteral("이름 붙인 버전 {0}"), QString::number(versions_.size())), content);
    QFont f = heading->font();
    f.setBold(true);
    heading->setFont(f);
    list->addWidget(heading);
    for (const NamedVersion& v : versions_) {
      list->addSpacing(3);
      list->addWidget(versionRow(v));
      list->addSpacing(3);
    }
    list->addSpacing(6);
    list->addWidget(divider(content));
    list->addSpacing(6);
  }
  // An empty list is reported only when nothing is loading and nothing failed; otherwise it would
  // not mean an empty history.
  if (!loading_ && !problem_ && items_.empty()) {
    list->addWidget(secondary(only_ ? L(QStringLiteral("이 다이어그램을 바꾼 기록이 없습니다."))
                                    : L(QStringLiteral("변경 기록이 없습니다.")),
                              content));
  }
  const auto groups = HistoryGroups::of(items_, 30);
  for (int i = 0; i < int(groups.size()); ++i) {
    const auto& g = groups[size_t(i)];
    const bool shut = shut_.contains(i);
    auto* header = new GroupHeader(
        [this, i] {
          // Later, so that the header is not deleted inside its own event.
          QTimer::singleShot(0, this, [this, i] {
            if (shut_.contains(i)) shut_.remove(i);
            else shut_.insert(i);
            rebuild();
          });
        },
        content);
    header->setObjectName(QStringLiteral("history.group.") + QString::number(i));
    auto* hl = new QHBoxLayout(header);
    hl->setContentsMargins(0, 5, 0, 5);
    hl->setSpacing(8);
    auto* chevron = new QLabel(shut ? QStringLiteral("›") : QStringLiteral("⌄"), header);
    chevron->setObjectName(QStringLiteral("history.chevron"));
    chevron->setFixedWidth(12);
    hl->addWidget(chevron);
    auto* who = new QLabel(g.byName, header);
    who->setTextFormat(Qt::PlainText); // the member's name as typed
    QFont bf = who->font();
    bf.setBold(true);
    who->setFont(bf);
    hl->addWidget(who);
    hl->addWidget(secondary(HistoryGroups::span(g), header));
    // Items run newest first, so back() is the oldest and front() the newest. A group of r12, r11
    // and r9 reads as 3 edits, r9–r12. Both calls need a group with at least one item.
    hl->addWidget(secondary(L(QStringLiteral("편집 {0} · r{1}–r{2}"), QString::number(g.items.size()),
                              QString::number(g.items.back().revision), QString::number(g.items.front().revision)),
                            header));
    hl->addStretch(1);
    list->addWidget(header);
    if (!shut)
      for (const HistoryItem& item : g.items) list->addWidget(itemRow(item));
  }
  // Once no page is left, a closing row offers the floor itself if the items do not reach it. With
  // r5 as the oldest item and a floor of 4, a row for r4 is added; with a floor of 5 none is. The
  // row has no time and no tags.
  if (head_ && !head_->next && !items_.empty() && head_->floor < items_.back().revision) {
    list->addWidget(row(head_->floor,
                        head_->floor == 0 ? L(QStringLiteral("처음(올리거나 만든 때)")) : L(QStringLiteral("기록이 이어지는 처음")),
                        std::nullopt, QString(), {}));
  }
  if (head_ && head_->next) {
    auto* more = new QPushButton(L(QStringLiteral("더 보기")), content);
    more->setObjectName(QStringLiteral("history.more"));
    more->setAutoDefault(false);
    more->setEnabled(!loading_);
    // Copied now, because head_ may have been replaced by the time of the click.
    const qint64 next = *head_->next;
    connect(more, &QPushButton::clicked, this, [this, next] { load(next); });
    list->addWidget(more);
  }
  // The old content is taken out first because setWidget() would delete it on the spot. Its "more"
  // button may be the very one whose click led here through load(), so deletion must wait until
  // that signal has returned.
  QWidget* old = scroll_->takeWidget();
  scroll_->setWidget(content);
  if (old) old->deleteLater();
  scroll_->verticalScrollBar()->setValue(scrolled);
}

QWidget* HistorySheet::versionRow(const NamedVersion& v) {
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("history.version.") + QString::number(v.revision));
  auto* col = new QVBoxLayout(box);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(4);
  auto* line = new QHBoxLayout;
  line->setSpacing(8);
  line->addWidget(revisionLabel(v.revision, box));
  line->addWidget(tag(v.name));
  QString text = HistoryGroups::dateTime(v.at);
  if (v.byName) text += QStringLiteral(" · ") + *v.byName;
  if (v.note) text += QStringLiteral(" — ") + *v.note;
  auto* info = new CutLabel(text, box);
  info->setForegroundRole(QPalette::PlaceholderText);
  // Replaces the whole-text tip set by CutLabel with the note alone; without a note there is no
  // tip.
  info->setToolTip(v.note.value_or(QString()));
  line->addWidget(info, 1);
  line->addSpacing(8);
  // This label names the comparison later: a named version passes something like "v1.0 · r12", a
  // plain row just "r12".
  line->addWidget(buttons(v.revision, v.name + QStringLiteral(" · r") + QString::number(v.revision)));
  if (model_.historyWritable()) {
    auto* drop = small(L(QStringLiteral("이름 지우기")), QStringLiteral("history.unname.") + QString::number(v.revision),
                         QString(), box);
    QPalette p = drop->palette();
    p.setColor(QPalette::ButtonText, QColor(0xd0, 0x30, 0x30));
    drop->setPalette(p);
    // Captures a copy, since the reference points into versions_, which a server answer can
    // replace.
    connect(drop, &QPushButton::clicked, this, [this, v] { this->unname(v); });
    line->addWidget(drop);
  }
  col->addLayout(line);
  // An empty naming_ equals no revision. A named revision can stand both here and among the items,
  // and then both rows show a form, which is why addButtons_ is a list.
  if (naming_ == v.revision) col->addWidget(nameForm(v.revision));
  return box;
}

QWidget* HistorySheet::itemRow(const HistoryItem& item) {
  // Collects every name given to this revision, so several tags may appear in one row.
  QStringList tags;
  for (const NamedVersion& v : versions_)
    if (v.revision == item.revision) tags.append(v.name);
  const auto& opened = model_.opened();
  // The callback turns a diagram id into its name, and gives nothing for an id that the opened
  // project does not hold.
  const QString extra = HistoryGroups::diagramNames(item.diagrams, model_.diagramId(), [&opened](const QString& id) -> std::optional<QString> {
    if (!opened) return std::nullopt;
    for (const auto& d : opened->diagrams)
      if (d.id == id) return d.name;
    return std::nullopt;
  });
  // A missing label and an empty one are treated alike and get the same substitute text.
  const QString label = item.label && !item.label->isEmpty() ? Words::translate(*item.label) : L(QStringLiteral("(이름 없는 편집)"));
  return row(item.revision, label, HistoryGroups::time(item.at), extra, tags);
}

QWidget* HistorySheet::row(qint64 revision, const QString& label, const std::optional<QString>& time, const QString& extra,
                           const QStringList& tags) {
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("history.row.") + QString::number(revision));
  auto* col = new QVBoxLayout(box);
  col->setContentsMargins(20, 2, 0, 2);
  col->setSpacing(4);
  auto* line = new QHBoxLayout;
  line->setSpacing(8);
  line->addWidget(revisionLabel(revision, box));
  if (time) line->addWidget(secondary(*time, box));
  // The tags share the label's column so a named revision does not push the columns after it.
  auto* named = new QWidget(box);
  auto* namedLine = new QHBoxLayout(named);
  namedLine->setContentsMargins(0, 0, 0, 0);
  namedLine->setSpacing(8);
  namedLine->addWidget(new CutLabel(label, named), 1);
  for (const QString& t : tags) namedLine->addWidget(tag(t));
  // The label column and the one for other diagrams share the free width two to one, so of 600
  // pixels about 400 go to the label and its tags.
  line->addWidget(named, 2);
  // Added even when extra is empty, so that the buttons stay in the same column in every row.
  auto* more = new CutLabel(extra, box);
  more->setForegroundRole(QPalette::PlaceholderText);
  QFont f = more->font();
  f.setPointSizeF(f.pointSizeF() * 0.85);
  more->setFont(f);
  line->addWidget(more, 1);
  line->addSpacing(8);
  line->addWidget(buttons(revision, QStringLiteral("r") + QString::number(revision)));
  col->addLayout(line);
  if (naming_ == revision) col->addWidget(nameForm(revision));
  return box;
}

QWidget* HistorySheet::buttons(qint64 revision, const QString& label) {
  auto* box = new QWidget;
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  const QString r = QString::number(revision);
  const bool reachable = head_ && revision >= head_->floor;

  auto* view = small(L(QStringLiteral("보기@@지난 판")), QStringLiteral("history.view.") + r,
                     L(QStringLiteral("그 판을 새 창에서 — 보기만, 새 프로젝트로 저장할 수 있습니다")), box);
  view->setEnabled(reachable);
  connect(view, &QPushButton::clicked, this, [this, revision] { this->view(revision); });
  row->addWidget(view);

  auto* compare = small(L(QStringLiteral("비교")), QStringLiteral("history.compare.") + r,
                        L(QStringLiteral("그 판 뒤로 바뀐 것을 지금 그림 위에 — 초록 더해짐 · 주황 바뀜 · 빨강 점선 지워짐")), box);
  compare->setEnabled(reachable);
  connect(compare, &QPushButton::clicked, this, [this, revision, label] {
    model_.compare(revision, label); // runs on by itself; the sheet closes at once
    accept();
  });
  row->addWidget(compare);

  const bool writable = model_.historyWritable();
  if (writable && head_ && revision >= head_->revision) {
    // The newest revision cannot be restored to; an unseen stand-in keeps the place so every
    // row's buttons and columns line up.
    auto* place = small(L(QStringLiteral("되돌리기")), QString(), QString(), box);
    QSizePolicy keep = place->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    place->setSizePolicy(keep);
    place->hide();
    row->addWidget(place);
  }
  if (writable && head_ && revision < head_->revision) {
    auto* restore = small(L(QStringLiteral("되돌리기")), QStringLiteral("history.restore.") + r,
                          L(QStringLiteral("프로젝트를 이 판과 같게 — 편집 하나로, 실행 취소로 되돌릴 수 있습니다")), box);
    restore->setEnabled(revision >= head_->floor);
    // The timer hangs on the model and not on the sheet, so the question is still asked if the
    // sheet is deleted after accept(). The QPointer covers the model going away first.
    QPointer<AppModel> m(&model_);
    connect(restore, &QPushButton::clicked, this, [this, m, revision] {
      accept();
      // The question comes after the sheet has gone.
      QTimer::singleShot(0, m.data(), [m, revision] {
        if (m) m->askRestore(revision); // runs on by itself
      });
    });
    row->addWidget(restore);
  }
  if (writable) {
    auto* nameIt = small(L(QStringLiteral("이름 붙이기")), QStringLiteral("history.name.") + r,
                         L(QStringLiteral("이 판에 이름을 붙여 나중에 찾기 · 비교하기 쉽게")), box);
    connect(nameIt, &QPushButton::clicked, this, [this, revision] {
      // Waits for the next turn of the event loop, since rebuild() replaces the row that holds
      // this button. The texts are cleared so that a form opened for another revision does not
      // start with leftovers.
      QTimer::singleShot(0, this, [this, revision] {
        naming_ = revision;
        newName_.clear();
        newNote_.clear();
        rebuild();
      });
    });
    row->addWidget(nameIt);
  }
  return box;
}

QWidget* HistorySheet::nameForm(qint64 revision) {
  auto* box = new QWidget;
  auto* row = new QHBoxLayout(box);
  // The 54 is the revision label's width of 46 plus the row spacing of 8, so the form starts under
  // the column after the number.
  row->setContentsMargins(54, 0, 0, 0);
  row->setSpacing(6);
  // Filled from the members, so a rebuild in the middle of typing, for instance when a page
  // arrives, keeps the text. The button's enabled state below is worked out again from the same
  // text.
  auto* nameField = new QLineEdit(newName_, box);
  nameField->setObjectName(QStringLiteral("history.versionName"));
  nameField->setPlaceholderText(L(QStringLiteral("버전 이름 — 예: v1.0 검토본")));
  nameField->setMinimumWidth(200);
  row->addWidget(nameField);
  auto* noteField = new QLineEdit(newNote_, box);
  noteField->setObjectName(QStringLiteral("history.versionNote"));
  noteField->setPlaceholderText(L(QStringLiteral("메모(없어도 됨)")));
  row->addWidget(noteField, 1);
  auto* add = new QPushButton(L(QStringLiteral("붙이기")), box);
  add->setObjectName(QStringLiteral("history.addName"));
  add->setEnabled(!trimmed(newName_).isEmpty());
  add->setDefault(true);
  addButtons_.append(add);
  row->addWidget(add);
  auto* cancel = new QPushButton(L(QStringLiteral("취소")), box);
  cancel->setObjectName(QStringLiteral("history.cancelName"));
  cancel->setAutoDefault(false);
  row->addWidget(cancel);

  connect(nameField, &QLineEdit::textEdited, this, [this](const QString& text) {
    newName_ = text;
    // Two forms may be open for one revision, and both add buttons follow the shared name.
    for (QPushButton* b : addButtons_)
      if (b) b->setEnabled(!trimmed(newName_).isEmpty());
  });
  connect(noteField, &QLineEdit::textEdited, this, [this](const QString& text) { newNote_ = text; });
  // Tests the name again because name() itself does not refuse a blank one.
  const auto submit = [this, revision] {
    if (!trimmed(newName_).isEmpty()) name(revision);
  };
  connect(add, &QPushButton::clicked, this, submit); // Return too: it is the default button
  connect(cancel, &QPushButton::clicked, this, [this] {
    // Deferred because the rebuild discards the form this button sits in. The typed texts may stay
    // behind: the next opening clears them.
    QTimer::singleShot(0, this, [this] {
      naming_.reset();
      rebuild();
    });
  });
  // Runs once rebuild() has placed the form in the scroll area. With the field as context, the
  // call is dropped if another rebuild deletes it first.
  QTimer::singleShot(0, nameField, [nameField] { nameField->setFocus(); });
  return box;
}

// Made without a parent; the layout it is added to gives it one.
QWidget* HistorySheet::tag(const QString& name) { return new Tag(name, nullptr); }
