/*
 * Edits a list of tags as chips beside a text field and hands the result to an asynchronous save.
 * Typing, Return, chip removal and suggestion clicks change tags_ or the field and then end in
 * rebuild(), which draws chips, suggestions, message and button states from that state. changing_
 * marks text the editor sets itself, so textEdited() does not react to it. save() sets busy_ and
 * starts a coroutine, which comes back through finished() if the editor still exists.
 */
#include "Views/TagEditor.h"

#include "Views/Detach.h"
#include "Views/FileList.h"
#include "Views/Look.h"
#include "Views/ShadeBox.h"
#include "Views/TagChip.h"

#include "KestrovaServer/ServerError.h"
#include "KestrovaServer/Words.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace {

// True for empty text as well. Only space and tab count as blank.
bool onlyBlanks(const QString& text) {
  for (const QChar c : text)
    if (c != u' ' && c != u'\t') return false;
  return true;
}

// A chip of the input: "#tag" and its remove button on the filled chip.
class EditorChip : public QWidget {
public:
  EditorChip(const QString& tag, QWidget* parent) : QWidget(parent), label_(QStringLiteral("#") + tag) {
    auto* row = new QHBoxLayout(this);
    // The margin starts the button where the label ends. With a measured width of 50 the text runs
    // from 7 to 43, the button's margin is 43 and the whole chip is 62 wide.
    row->setContentsMargins(int(TagChip::size(label_).width()) - 7, 0, 5, 0);
    row->setSpacing(2);
    remove = new QToolButton(this);
    remove->setObjectName(QStringLiteral("tags.remove.") + tag);
    remove->setToolTip(L(QStringLiteral("「{0}」 빼기"), tag));
    remove->setAutoRaise(true);
    remove->setText(QStringLiteral("✕"));
    remove->setFixedSize(12, 12);
    remove->setStyleSheet(QStringLiteral("QToolButton { border: none; color: palette(window); font-size: 8px; font-weight: bold; }"));
    row->addWidget(remove);
    setFixedSize(int(TagChip::size(label_).width()) + 12, int(TagChip::size(label_).height()) + 1);
  }
  QToolButton* remove;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // The capsule is painted without its label because TagChip::paint would centre the text across
    // the button too.
    TagChip::paint(p, QRectF(rect()), QString(), true, this);
    p.setPen(palette().color(QPalette::Window));
    p.setFont(TagChip::font());
    p.drawText(QRectF(7, 0, width() - 19, height()), Qt::AlignVCenter | Qt::AlignLeft, label_);
  }

private:
  QString label_;
};

QPushButton* smallButton(const QString& text, const QString& name) {
  auto* b = new QPushButton(text);
  b->setObjectName(name);
  // In a dialog an auto-default button can be pressed by Return, which here belongs to the field.
  b->setAutoDefault(false);
  b->setFont(Look::font(Look::Text::callout));
  return b;
}

} // namespace

// Splits at the ASCII or the full-width comma and gives nothing when there is none. The last piece
// is still being typed and stays as text: "a,b,c" passes a and b on as tags and leaves "c", while
// "a," leaves an empty field.
std::optional<TagEditor::Committed> TagEditor::commas(const QStringList& tags, const QString& text) {
  static const QRegularExpression comma(QStringLiteral("[,\\x{ff0c}]"));
  if (!text.contains(comma)) return std::nullopt;
  QStringList pieces = text.split(comma);
  const QString rest = pieces.takeLast();
  return Committed{FileList::unique(tags + FileList::split(pieces.join(QLatin1Char(',')))), rest};
}

// Compares in lower case but returns the known spelling, in the known order. An empty query
// matches every known tag not already present; otherwise the query may sit anywhere in the tag.
QStringList TagEditor::offer(const QStringList& tags, const QStringList& known, const QString& text) {
  QStringList present;
  for (const QString& t : tags) present.append(t.toLower());
  const QString query = FileList::clean(text).toLower();
  QStringList out;
  for (const QString& k : known) {
    const QString low = k.toLower();
    if (present.contains(low) || (!query.isEmpty() && !low.contains(query))) continue;
    out.append(k);
    if (out.size() == 10) break;
  }
  return out;
}

TagEditor::TagEditor(QStringList initial, QStringList known, std::function<void()> onCancel, Save onSave, QWidget* parent)
    : QWidget(parent), tags_(std::move(initial)), known_(std::move(known)), onCancel_(std::move(onCancel)),
      onSave_(std::move(onSave)) {
  setObjectName(QStringLiteral("tags.editor"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);

  // The input box: the text background in a rounded rectangle with an accent border.
  box_ = new ShadeBox(7, ShadeBox::base, [](const QWidget* w) { return Look::accent(w); });
  chips_ = new QHBoxLayout(box_);
  chips_->setContentsMargins(8, 5, 8, 5);
  chips_->setSpacing(5);
  field_ = new QLineEdit;
  field_->setObjectName(QStringLiteral("tags.input"));
  field_->setFrame(false);
  field_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
  chips_->addWidget(field_, 1);
  column->addWidget(box_);

  offers_ = new QWidget;
  offerRow_ = new QHBoxLayout(offers_);
  offerRow_->setContentsMargins(0, 0, 0, 0);
  offerRow_->setSpacing(5);
  column->addWidget(offers_);

  auto* foot = new QHBoxLayout;
  foot->setSpacing(8);
  message_ = new QLabel;
  message_->setObjectName(QStringLiteral("tags.message"));
  message_->setFont(Look::font(Look::Text::caption));
  message_->setStyleSheet(QStringLiteral("color: #e5483d;"));
  cancel_ = smallButton(L(QStringLiteral("취소")), QStringLiteral("tags.cancel"));
  save_ = smallButton(L(QStringLiteral("저장")), QStringLiteral("tags.save"));
  save_->setDefault(false);
  foot->addWidget(message_);
  foot->addStretch(1);
  foot->addWidget(cancel_);
  foot->addWidget(save_);
  column->addLayout(foot);

  connect(field_, &QLineEdit::returnPressed, this, &TagEditor::returnPressed);
  connect(field_, &QLineEdit::textChanged, this, &TagEditor::textEdited);
  connect(cancel_, &QPushButton::clicked, this, [this] {
    if (onCancel_) onCancel_();
  });
  connect(save_, &QPushButton::clicked, this, &TagEditor::save);
  // rebuild() uses all the widgets and layouts, so it can only run once they exist.
  rebuild();
  // Focus waits for the event loop, when the caller has had the chance to place and show the
  // editor. With the field as context, the call is dropped if the field is gone by then.
  QTimer::singleShot(0, field_, [f = field_] { f->setFocus(Qt::OtherFocusReason); });
}

QString TagEditor::text() const { return field_->text(); }

// Text without a comma counts too: chip a and typed "b" give both. rebuild() checks this same
// list, so the message also covers what is still being typed.
QStringList TagEditor::pending() const {
  if (onlyBlanks(field_->text())) return tags_;
  return FileList::unique(tags_ + FileList::split(field_->text()));
}

QStringList TagEditor::offer() const { return offer(tags_, known_, field_->text()); }

int TagEditor::heightFor(int width) const {
  Q_UNUSED(width);
  return sizeHint().height();
}

void TagEditor::add(const QStringList& more) {
  tags_ = FileList::unique(tags_ + more);
}

// The first Return turns the text into chips and a second one, on the now empty field, saves.
void TagEditor::returnPressed() {
  if (onlyBlanks(field_->text())) {
    save();
    return;
  }
  add(FileList::split(field_->text()));
  // clear() emits textChanged at once; the flag keeps that from causing a rebuild of its own
  // before the one below.
  changing_ = true;
  field_->clear();
  changing_ = false;
  rebuild();
}

void TagEditor::textEdited(const QString& text) {
  if (changing_) return;
  // The leftover text holds no comma, as it is the piece after the last one.
  if (const auto c = commas(tags_, text)) {
    tags_ = c->tags;
    changing_ = true;
    field_->setText(c->text);
    changing_ = false;
  }
  rebuild();
}

void TagEditor::rebuild() {
  // Chips: everything in the box before the field.
  while (chips_->count() > 1) {
    QLayoutItem* item = chips_->takeAt(0);
    if (QWidget* w = item->widget()) {
      // The widget may be the one whose signal is being handled, so it is hidden now and deleted
      // later. The layout item belongs to the caller after takeAt().
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  for (qsizetype i = 0; i < tags_.size(); ++i) {
    auto* chip = new EditorChip(tags_[i], box_);
    // The tag is captured by value, since positions in tags_ shift as chips are removed.
    connect(chip->remove, &QToolButton::clicked, this, [this, tag = tags_[i]] {
      tags_.removeAll(tag);
      // The chip's own button is on the stack: rebuild after the click.
      QTimer::singleShot(0, this, &TagEditor::rebuild);
    });
    chips_->insertWidget(int(i), chip);
  }
  field_->setPlaceholderText(tags_.isEmpty() ? L(QStringLiteral("태그 — ↩ 또는 쉼표로 나눔")) : L(QStringLiteral("태그 더하기")));

  while (QLayoutItem* item = offerRow_->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  const QStringList offered = offer();
  for (const QString& t : offered) {
    auto* b = new TagChipButton(QStringLiteral("+ #") + t, false);
    b->setObjectName(QStringLiteral("tags.offer.") + t);
    connect(b, &QAbstractButton::clicked, this, [this, t] {
      add({t});
      // The typed text served as the search for this suggestion, so it is dropped rather than left
      // to become a tag of its own.
      changing_ = true;
      field_->clear();
      changing_ = false;
      QTimer::singleShot(0, this, &TagEditor::rebuild);
    });
    offerRow_->addWidget(b);
  }
  offerRow_->addStretch(1);
  offers_->setVisible(!offered.isEmpty());

  const auto problem = FileList::problem(pending());
  // A broken rule in the current list goes before the last save's failure, which stays shown until
  // the next save starts.
  const std::optional<QString> message = problem ? problem : failed_;
  message_->setText(message.value_or(QString()));
  message_->setVisible(message.has_value());
  cancel_->setEnabled(!busy_);
  save_->setEnabled(!busy_ && !problem);
  // Only the height follows the content: the row gives the width, so the field and the buttons
  // stay where they are as chips come and go.
  const int wanted = sizeHint().height();
  // The signal goes out only on a real change of height, not on every keystroke.
  if (wanted != height()) {
    resize(width(), wanted);
    emit resized();
  }
}

namespace {
// Everything is taken by value because the coroutine can outlive both the call and the editor:
// onSave stays alive in its frame, and the QPointer turns null when the editor is destroyed.
QCoro::Task<void> saving(QPointer<TagEditor> editor, TagEditor::Save onSave, QStringList tags,
                         std::function<void(QPointer<TagEditor>, std::optional<QString>)> done) {
  std::optional<QString> failure;
  try {
    co_await onSave(std::move(tags));
  } catch (const ServerError& e) {
    failure = e.description();
  } catch (const std::exception& e) {
    failure = QString::fromUtf8(e.what());
  }
  // The editor may be gone: a successful save closes it.
  if (editor) done(editor, failure);
}
} // namespace

void TagEditor::save() {
  if (busy_) return;
  const QStringList list = pending();
  // Return comes here without passing the Save button, so its disabled state is not enough to stop
  // a list with a problem.
  if (FileList::problem(list)) return;
  // Set before rebuild(), which then disables both buttons, and before the save starts, so a
  // second Return finds it set.
  busy_ = true;
  failed_.reset();
  rebuild();
  detach(saving(QPointer<TagEditor>(this), onSave_, list,
                [](QPointer<TagEditor> editor, std::optional<QString> failure) { editor->finished(std::move(failure)); }));
}

// save() has already cleared failed_, so a success leaves no old message behind.
void TagEditor::finished(std::optional<QString> failure) {
  busy_ = false;
  if (failure) failed_ = failure;
  rebuild();
}
