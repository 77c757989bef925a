/*
 * Shows a list of attachments as a single row of chips, each with a preview, a shortened name and
 * a size, that scrolls sideways without visible bars. The files are fixed at construction: a
 * changed list needs a new FileChips. Each Chip builds its own ChipPreview and takes its words
 * from the static helpers badge() and sizeText(). Removal only reports the file through the
 * callback; the row does not take the chip out itself.
 */
#include "Assistant/FileChips.h"

#include "Views/Look.h"

#include "KestrovaServer/Words.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int stickOut = 6; // the remove button stands this far out of the chip's corner
constexpr int previewSide = 34;

// The 34-point square before the name: the picture, cropped to fill, or the type badge.
class ChipPreview : public QWidget {
public:
  ChipPreview(const ChatFile& file, QWidget* parent) : QWidget(parent), picture_(file.thumbnail), badge_(FileChips::badge(file.name)) {
    setFixedSize(previewSide, previewSide);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 6, 6);
    // The clip has to be set before drawing, since the scaled picture reaches past the square. A
    // 160×80 thumbnail becomes 68×34 and starts at x = (34 - 68) / 2 = -17, so 17 points are cut
    // from each side.
    if (!picture_.isNull()) {
      p.setClipPath(shape);
      const QSize filled = picture_.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
      const QRect target(QPoint((width() - filled.width()) / 2, (height() - filled.height()) / 2), filled);
      p.setRenderHint(QPainter::SmoothPixmapTransform);
      p.drawImage(target, picture_);
      return;
    }
    p.fillPath(shape, Look::withAlpha(Look::accent(this), 0.12));
    QFont f = font();
    f.setPixelSize(9);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Look::accent(this));
    p.drawText(rect(), Qt::AlignCenter, badge_);
  }

private:
  QImage picture_;
  QString badge_;
};

// One chip, with room at its top trailing corner for the remove button that sticks out of it.
class Chip : public QWidget {
public:
  Chip(const ChatFile& file, const FileChips::Remove& onRemove, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ai.file"));
    const QString size = ChatFile::sizeWords(file.size);
    setToolTip(file.name + QStringLiteral(" · ") + size);
    auto* row = new QHBoxLayout(this);
    // The top and right margins include the strip the button sticks into, which keeps the content
    // inside the painted body.
    row->setContentsMargins(5, 5 + stickOut, 10 + stickOut, 5);
    row->setSpacing(8);
    row->addWidget(new ChipPreview(file, this));
    auto* column = new QVBoxLayout;
    column->setSpacing(1);
    auto* name = new QLabel(this);
    name->setObjectName(QStringLiteral("ai.file.name"));
    name->setFont(Look::font(Look::Text::caption, QFont::Bold));
    // The font must be set before this, because the elision is measured with the label's own
    // metrics. Cutting in the middle keeps both the beginning and the extension; the tooltip has
    // the full name.
    name->setText(name->fontMetrics().elidedText(file.name, Qt::ElideMiddle, 150));
    name->setMaximumWidth(150);
    column->addWidget(name);
    auto* words = new QLabel(FileChips::sizeText(file), this);
    words->setObjectName(QStringLiteral("ai.file.size"));
    QFont small = Look::font(Look::Text::caption);
    // Never below 9 pixels. A font sized in points reports a pixel size of -1, which also ends up
    // as 9.
    small.setPixelSize(std::max(9, small.pixelSize() - 1));
    words->setFont(small);
    words->setStyleSheet(QStringLiteral("color: %1").arg(Look::secondary(this).name(QColor::HexArgb)));
    words->setMaximumWidth(150);
    column->addWidget(words);
    row->addLayout(column);
    // An empty callback gives a chip without a button. The queued call carries copies of the
    // callback and the file and runs in the application's context, so it needs nothing from the
    // chip by then.
    if (onRemove) {
      remove_ = new QToolButton(this);
      remove_->setObjectName(QStringLiteral("ai.file.remove"));
      remove_->setText(QStringLiteral("✕"));
      remove_->setAutoRaise(true);
      remove_->setFixedSize(18, 18);
      remove_->setToolTip(L(QStringLiteral("{0} 빼기"), file.name));
      // The sign alone tells a screen reader nothing, so the tooltip's sentence serves as the
      // name.
      remove_->setAccessibleName(remove_->toolTip());
      // The chip row is made again when the files change, which deletes this chip: called late.
      connect(remove_, &QToolButton::clicked, this, [onRemove, file] { QMetaObject::invokeMethod(
          qApp, [onRemove, file] { onRemove(file); }, Qt::QueuedConnection); });
    }
  }

protected:
  void resizeEvent(QResizeEvent*) override {
    // The button is in no layout, so it is placed by hand at each resize. In a chip 200 wide it
    // spans 182 to 200 while the body ends at 194, leaving it 6 out at the right and, starting at
    // y = 0, 6 out at the top.
    if (remove_) remove_->move(width() - remove_->width(), 0);
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body = QRectF(rect()).adjusted(0, stickOut, -stickOut, 0);
    Look::roundBox(p, body, 9, palette().base().color(), Look::withAlpha(Look::secondary(this), 0.25));
  }

private:
  QToolButton* remove_ = nullptr;
};

} // namespace

FileChips::FileChips(QList<ChatFile> files, Remove onRemove, QWidget* parent) : QScrollArea(parent), files_(std::move(files)) {
  setObjectName(QStringLiteral("ai.files"));
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setWidgetResizable(true);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* content = new QWidget(this);
  content->setAutoFillBackground(false);
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  // Reads the member, as the parameter has already been moved from.
  for (const ChatFile& f : files_) row->addWidget(new Chip(f, onRemove, content));
  row->addStretch(1);
  setWidget(content);
  viewport()->setAutoFillBackground(false);
  setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
}

// Asks for at most 400 in width, however many chips there are; the rest is reached by scrolling.
// The height is the content's own, and the fixed vertical policy holds the row to it.
QSize FileChips::sizeHint() const {
  const QSize content = widget() ? widget()->sizeHint() : QSize();
  return {std::min(content.width(), 400), content.height()};
}

// A minimum width of 0 lets a narrow panel squeeze the row without being widened by it.
QSize FileChips::minimumSizeHint() const { return {0, widget() ? widget()->sizeHint().height() : 0}; }

// At most four letters of the last part: "schema.sql" gives SQL, "notes.markdown" gives MARK. A
// name without a dot is its own last part, so "README" gives READ; TXT is left for names with
// nothing but dots, or empty ones.
QString FileChips::badge(const QString& name) {
  const QStringList parts = name.split(u'.', Qt::SkipEmptyParts);
  const QString ext = parts.isEmpty() ? QStringLiteral("TXT") : parts.last();
  return ext.left(4).toUpper();
}

// The size is that of the whole original, even when only its beginning was kept: a cut file of
// 307200 bytes reads "300.0 KB" followed by the note.
QString FileChips::sizeText(const ChatFile& file) {
  const QString size = ChatFile::sizeWords(file.size);
  return file.cut ? size + L(QStringLiteral(" · 앞부분만")) : size;
}
