/*
 * Turns a mermaid code block into a picture widget. The code-block override admits a block by its
 * first word; the widget then asks for a scene once it is shown, has it rasterised on a pool and
 * swaps its rows through one refresh step that works from the image, failure and code flags. The
 * light or dark look is part of the drawing's key, so a palette change redraws only when that key
 * differs. A ticket counter drops results overtaken by a newer key, and a shared flag, raised by
 * the destructor, travels with each pool job.
 */
#include "Docs/MermaidPicture.h"

#include "Views/CodeBlockView.h"
#include "Views/MarkdownView.h"

#include "Views/Look.h"
#include "Window/AppModel.h"
#include "Window/DocPicture.h"
#include "Window/ThumbPool.h"

#include "KestrovaRender/PreparedScene.h"
#include "KestrovaRender/SceneImage.h"

#include "KestrovaServer/Words.h"

#include <QCoro/QCoroFuture>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The picture at two pixels a point: never wider than its natural size, shrunk to the width it
// has, centred.
class FitImage : public QWidget {
public:
  FitImage(const QImage& image, QWidget* parent) : QWidget(parent), image_(image) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
  }
  QSizeF natural() const { return QSizeF(image_.width() / 2.0, image_.height() / 2.0); }
  bool hasHeightForWidth() const override { return true; }
  // The scale is capped at 1, so extra width adds no height. An 800 x 600 pixel image is naturally
  // 400 x 300 points: width 200 gives factor 0.5 and height 150, width 900 still gives 300.
  // Rounding up keeps a partial last row inside the widget, and an image without width answers 0
  // instead of dividing by zero.
  int heightForWidth(int w) const override {
    const QSizeF n = natural();
    return n.width() <= 0 ? 0 : int(std::ceil(n.height() * std::min(1.0, w / n.width())));
  }
  QSize sizeHint() const override { return natural().toSize(); }
  QSize minimumSizeHint() const override { return {40, 20}; }

protected:
  void paintEvent(QPaintEvent*) override {
    const QSizeF n = natural();
    if (n.isEmpty()) return;
    // The same factor as in heightForWidth, so the painted height fits what the layout was told.
    // Spare width is split evenly between the sides; spare height stays below.
    const double k = std::min(1.0, width() / n.width());
    const QSizeF shown = n * k;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(QPointF((width() - shown.width()) / 2, 0), shown), image_);
  }

private:
  QImage image_;
};

} // namespace

bool MermaidPicture::drawnKind(const QString& code) {
  // Applied to one line at a time, so $ is the end of that line. It also cuts a trailing comment:
  // "stateDiagram %% note" is left with "stateDiagram" and a space.
  static const QRegularExpression comment(QStringLiteral("%%.*$"));
  static const QStringList kinds = {
      QStringLiteral("sequenceDiagram"), QStringLiteral("classDiagram"), QStringLiteral("classDiagram-v2"),
      QStringLiteral("stateDiagram"),    QStringLiteral("stateDiagram-v2"), QStringLiteral("C4Context"),
      QStringLiteral("C4Container"),     QStringLiteral("C4Component"),  QStringLiteral("C4Dynamic"),
      QStringLiteral("C4Deployment"),    QStringLiteral("C4Landscape"),
  };
  QString first;
  for (QString line : code.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    line.remove(comment);
    // Spaces and tabs only, at both ends.
    qsizetype a = 0, b = line.size();
    while (a < b && (line[a] == QLatin1Char(' ') || line[a] == QLatin1Char('\t'))) ++a;
    while (b > a && (line[b - 1] == QLatin1Char(' ') || line[b - 1] == QLatin1Char('\t'))) --b;
    // A blank or comment-only line is empty by now and the scan moves on; the first line with text
    // decides.
    if (a < b) {
      first = line.mid(a, b - a);
      break;
    }
  }
  // Code without any text leaves no words, which answers false.
  const QStringList words = first.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  return !words.isEmpty() && kinds.contains(words.first());
}

MdCodeOverride MermaidPicture::codeOverride(AppModel& model) {
  // The returned function may outlive the model, so it holds a guarded pointer. With the model
  // gone it answers null, just as for a block in another language.
  QPointer<AppModel> held(&model);
  return {[held](const QString& lang, const QString& text, QWidget* parent) -> QWidget* {
    if (!held || lang.toLower() != QLatin1String("mermaid") || !drawnKind(text)) return nullptr;
    return new MermaidPicture(*held, text, parent);
  }};
}

MermaidPicture::MermaidPicture(AppModel& model, QString text, QWidget* parent)
    : QFrame(parent), model_(&model), text_(std::move(text)) {
  setObjectName(QStringLiteral("doc.mermaid"));
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(8, 8, 8, 8);
  column_->setSpacing(6);

  waiting_ = new QWidget(this);
  auto* wait = new QHBoxLayout(waiting_);
  wait->setContentsMargins(0, 6, 0, 6);
  auto* spinner = new QProgressBar(waiting_);
  // An empty range turns the bar into a busy indicator, as no progress figure is known.
  spinner->setRange(0, 0);
  spinner->setTextVisible(false);
  spinner->setFixedSize(60, 6);
  auto* label = new QLabel(L(QStringLiteral("그림을 그리는 중…")), waiting_);
  label->setFont(Look::font(Look::Text::caption));
  wait->addStretch(1);
  wait->addWidget(spinner);
  wait->addWidget(label);
  wait->addStretch(1);
  waiting_->setAccessibleName(label->text());
  column_->addWidget(waiting_);

  buttons_ = new QWidget(this);
  auto* row = new QHBoxLayout(buttons_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  toggle_ = new QPushButton(buttons_);
  toggle_->setObjectName(QStringLiteral("doc.pictureCode"));
  toggle_->setFlat(true);
  toggle_->setCursor(Qt::PointingHandCursor);
  toggle_->setFont(Look::font(Look::Text::caption));
  QPalette link = toggle_->palette();
  link.setColor(QPalette::ButtonText, Look::accent(this));
  toggle_->setPalette(link);
  connect(toggle_, &QPushButton::clicked, this, [this] {
    code_ = !code_;
    refresh();
  });
  row->addWidget(toggle_, 0, Qt::AlignVCenter);
  row->addStretch(1);
  column_->addWidget(buttons_);
  // Leaves the waiting row in view. Drawing starts from showEvent, so a block that is never shown
  // costs none.
  refresh();
}

// Pool jobs can outlive the widget; the shared pointer keeps the flag readable for them after it
// is gone.
MermaidPicture::~MermaidPicture() { *gone_ = true; }

// The look is part of the key because it is drawn into the picture: the same code gives "…|true"
// in dark and "…|false" in light. No key is empty while key_ starts empty, so the first showing
// draws.
QString MermaidPicture::key() const {
  return text_ + QLatin1Char('|') + (Look::dark(this) ? QStringLiteral("true") : QStringLiteral("false"));
}

void MermaidPicture::showEvent(QShowEvent* event) {
  QFrame::showEvent(event);
  drawIfKeyChanged();
}

void MermaidPicture::changeEvent(QEvent* event) {
  QFrame::changeEvent(event);
  // A hidden widget skips the check; showEvent catches up when it appears.
  if (event->type() == QEvent::PaletteChange && isVisible()) drawIfKeyChanged();
}

void MermaidPicture::drawIfKeyChanged() {
  const QString now = key();
  if (now == key_) return;
  // Stored before the work starts, so another show event meanwhile does not start a second
  // drawing. It also stays after a failure, so the same key is not tried again.
  key_ = now;
  image_.reset();
  failed_ = false;
  refresh();
  draw(QPointer<MermaidPicture>(this), model_, text_, Look::dark(this), ++ticket_, gone_);
}

// Static, with guarded pointers and copies, because the widget or the model can be deleted while
// this is suspended. After each co_await, current() must be asked again before view is used.
QCoro::Task<void> MermaidPicture::draw(QPointer<MermaidPicture> view, QPointer<AppModel> model, QString text, bool dark,
                                       std::uint64_t ticket, std::shared_ptr<std::atomic_bool> gone) {
  // Only the drawing for the newest key lands: an older one finds another ticket.
  const auto current = [&] { return view && view->ticket_ == ticket; };
  std::shared_ptr<const PreparedScene> scene;
  if (model) {
    auto asking = DocPicture::of(*model, text, dark); // named: g++ 12 destroys co_await temporaries twice
    scene = co_await asking;
  }
  if (!current()) co_return;
  if (!scene) {
    view->failed_ = true;
    view->refresh();
    co_return;
  }
  // Drawn off the main thread, on the pool the gallery's pictures share.
  auto future = ThumbPool::run([scene] { return SceneImage::thumbnail(*scene, QSizeF(1400, 2800), 2); }, gone);
  co_await future;
  if (!current()) co_return;
  // An empty result counts as a failure, so the waiting row gives way to the code.
  view->image_ = future.result();
  view->failed_ = !view->image_;
  view->refresh();
}

// Can be called after any change of image_, failed_ or code_. The picture widget is remade on each
// call; the two code views are made on first need and then only shown or hidden, as text_ stays
// the same for the widget's life.
void MermaidPicture::refresh() {
  // The first row: the picture, the code when no picture came, or the waiting line.
  delete picture_;
  picture_ = nullptr;
  if (image_) {
    auto* fit = new FitImage(*image_, this);
    fit->setObjectName(QStringLiteral("doc.picture"));
    fit->setAccessibleName(L(QStringLiteral("mermaid 그림")));
    picture_ = fit;
    column_->insertWidget(0, fit);
    fit->show(); // now, not on the layout's next turn
  }
  if (failed_ && !image_ && !failedCode_) {
    failedCode_ = new CodeBlockView(QStringLiteral("mermaid"), text_, {}, this);
    column_->insertWidget(0, failedCode_);
  }
  // Exactly one first row shows: the picture with an image, this code view after a failure, the
  // waiting row otherwise.
  if (failedCode_) failedCode_->setVisible(failed_ && !image_);
  waiting_->setVisible(!image_ && !failed_);
  buttons_->setVisible(image_.has_value());
  toggle_->setText(code_ ? L(QStringLiteral("코드 숨기기")) : L(QStringLiteral("mermaid 코드 보기")));
  // Appended at the end, so the code opens under the button. code_ survives a redraw, so opened
  // code comes back with the new picture.
  if (image_ && code_ && !shownCode_) {
    shownCode_ = new CodeBlockView(QStringLiteral("mermaid"), text_, {}, this);
    column_->addWidget(shownCode_);
  }
  if (shownCode_) shownCode_->setVisible(image_ && code_);
}

void MermaidPicture::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  Look::roundBox(p, QRectF(rect()), 8, Look::primary(this, 0.045));
}
