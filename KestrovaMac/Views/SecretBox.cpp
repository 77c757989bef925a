/*
 * Shows a secret value in an orange-tinted box with a heading, a note, a copy button and a close
 * button. A click on copy runs copySecret, which fills the clipboard and schedules its clearing,
 * and the result goes to setCopied, the one place that writes copied_ and the button's text and
 * icon. Closing only calls the owner's callback; the box does not hide or delete itself.
 */
#include "Views/SecretBox.h"

#include "Views/Glyph.h"
#include "Views/GlyphLabel.h"
#include "Views/Look.h"

#include "KestrovaServer/Words.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QColor orange(0xFF, 0x95, 0x00);

// The value's field: monospaced on the text background with a thin border.
class ValueField : public QLabel {
public:
  using QLabel::QLabel;

protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter p(this);
    Look::roundBox(p, QRectF(rect()), 6, palette().color(QPalette::Base), Look::primary(this, 0.12));
    // The painter must end here, because QLabel opens its own on the same widget to draw the text
    // over the box.
    p.end();
    QLabel::paintEvent(event);
  }
};
} // namespace

SecretBox::SecretBox(const QString& label, const QString& value, const QString& note, std::function<void()> close,
                     QWidget* parent)
    : QWidget(parent), value_(value), close_(std::move(close)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(14, 14, 14, 14);
  column->setSpacing(8);

  auto* head = new QHBoxLayout;
  head->setSpacing(8);
  auto* key = new GlyphLabel(Glyph::key, 16, QPalette::WindowText, this);
  key->setColor(orange);
  auto* heading = new QLabel(label, this);
  heading->setFont(Look::font(Look::Text::headline));
  auto* closeButton = new GlyphButton(Glyph::cross, 14, QPalette::PlaceholderText, this);
  closeButton->setObjectName(QStringLiteral("secret.close"));
  closeButton->setToolTip(L(QStringLiteral("닫기")));
  closeButton->setAccessibleName(L(QStringLiteral("닫기")));
  connect(closeButton, &QToolButton::clicked, this, [this] {
    if (close_) close_();
  });
  head->addWidget(key);
  head->addWidget(heading);
  head->addStretch(1);
  head->addWidget(closeButton);
  column->addLayout(head);

  auto* valueRow = new QHBoxLayout;
  valueRow->setSpacing(10);
  auto* field = new ValueField(value, this);
  field->setObjectName(QStringLiteral("secret.value"));
  QFont mono = Look::font(Look::Text::title3);
  mono.setFamily(QStringLiteral("monospace"));
  mono.setStyleHint(QFont::Monospace);
  field->setFont(mono);
  field->setTextInteractionFlags(Qt::TextSelectableByMouse);
  field->setContentsMargins(10, 6, 10, 6);
  copy_ = new QPushButton(this);
  copy_->setObjectName(QStringLiteral("secret.copy"));
  connect(copy_, &QPushButton::clicked, this, &SecretBox::copy);
  valueRow->addWidget(field);
  valueRow->addWidget(copy_);
  valueRow->addStretch(1);
  column->addLayout(valueRow);

  auto* noteLabel = new QLabel(note, this);
  noteLabel->setObjectName(QStringLiteral("secret.note"));
  noteLabel->setFont(Look::font(Look::Text::callout));
  noteLabel->setForegroundRole(QPalette::PlaceholderText);
  noteLabel->setWordWrap(true);
  column->addWidget(noteLabel);
  // Gives the copy button its first text and icon, so copy_ must exist by now.
  setCopied(std::nullopt);
}

bool SecretBox::copySecret(const QString& value) {
  QClipboard* board = QGuiApplication::clipboard();
  if (!board) return false;
  auto* data = new QMimeData;
  data->setText(value);
  // The hint the desktop's clipboard managers read to leave a password out of their history.
  data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
  board->clear();
  // The clipboard takes ownership of data, so it is not deleted here.
  board->setMimeData(data);
  // The timer hangs on the application and holds its own copy of the value, so the clearing still
  // happens after the box is gone.
  QTimer::singleShot(clearAfter, qApp, [value] {
    QClipboard* now = QGuiApplication::clipboard();
    if (now && now->text() == value) now->clear();
  });
  // Reads back what the clipboard now holds, so a write that did not take effect gives false and
  // the button can say so.
  const QMimeData* now = board->mimeData();
  return now && now->text() == value;
}

void SecretBox::copy() {
  setCopied(copySecret(value_));
  // Every click runs its own two seconds; a later click does not extend an earlier one.
  QPointer<SecretBox> self(this);
  // With clicks at 0 s and 1.5 s, the button returns to its resting text at 2 s, half a second
  // after the second click; the timer ending at 3.5 s then changes nothing.
  QTimer::singleShot(2000, this, [self] {
    if (self) self->setCopied(std::nullopt);
  });
}

// No value is the resting state, true shows the check, and false keeps the copy icon with the
// refused text. The ink is read from the palette on each call.
void SecretBox::setCopied(std::optional<bool> copied) {
  copied_ = copied;
  const QColor ink = palette().color(QPalette::ButtonText);
  if (!copied) {
    copy_->setText(L(QStringLiteral("복사")));
    copy_->setIcon(glyphIcon(Glyph::copy, ink, 14));
  } else if (*copied) {
    copy_->setText(L(QStringLiteral("복사됨")));
    copy_->setIcon(glyphIcon(Glyph::check, ink, 14));
  } else {
    copy_->setText(L(QStringLiteral("복사 안 됨")));
    copy_->setIcon(glyphIcon(Glyph::copy, ink, 14));
  }
}

void SecretBox::changeEvent(QEvent* event) {
  // The icon was made with the old ink, so the current state is applied again. copy_ is null until
  // the constructor creates the button, and an event arriving before then must not reach
  // setCopied.
  if (event->type() == QEvent::PaletteChange && copy_) setCopied(copied_);
  QWidget::changeEvent(event);
}

void SecretBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  Look::roundBox(p, QRectF(rect()), 14, Look::withAlpha(orange, 0.09), Look::withAlpha(orange, 0.35));
}
