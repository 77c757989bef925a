/*
 * Builds a framed block from a header row and a read-only text view as high as its code. The
 * constructor does the work in order: font and margin, text, token colours, then the fixed height
 * measured from the finished document. The copy button works on text_, the text as it was passed
 * in, not on what the view holds. The frame's background is painted here, behind child widgets
 * that do not fill their own.
 */
#include "Views/CodeBlockView.h"

#include "Views/MdBlock.h"

#include "Views/CopiedMark.h"
#include "Views/Look.h"

#include "KestrovaServer/Words.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Takes its size hint from the document instead of QTextEdit's fixed default. The anonymous
// namespace keeps it apart from the class of the same name in CodeText.cpp.
class CodeText : public QTextEdit {
public:
  using QTextEdit::QTextEdit;
  QSize sizeHint() const override {
    const QSizeF doc = document()->size();
    return {int(doc.width()) + 2, int(doc.height()) + 2 + (horizontalScrollBar()->isVisible() ? horizontalScrollBar()->height() : 0)};
  }
  QSize minimumSizeHint() const override { return {40, sizeHint().height()}; }
};

} // namespace

QString CodeBlockView::label(const QString& lang) {
  static const QHash<QString, QString> names = {
      {"sql", "SQL"},         {"ddl", "SQL"},          {"ts", "TypeScript"}, {"typescript", "TypeScript"},
      {"js", "JavaScript"},   {"javascript", "JavaScript"}, {"json", "JSON"}, {"yaml", "YAML"},
      {"yml", "YAML"},        {"xml", "XML"},          {"html", "HTML"},     {"java", "Java"},
      {"kotlin", "Kotlin"},   {"swift", "Swift"},      {"py", "Python"},     {"python", "Python"},
      {"sh", "Shell"},        {"bash", "Shell"},
  };
  // The lookup is case-sensitive and the keys are lower case: "yml" becomes "YAML", while a tag
  // missing from the table, such as "rust", is shown unchanged.
  if (const auto it = names.find(lang); it != names.end()) return *it;
  if (!lang.isEmpty()) return lang;
  return L(QStringLiteral("코드"));
}

CodeBlockView::CodeBlockView(const QString& lang, const QString& text, const QList<qint32>& tokens, QWidget* parent)
    : QFrame(parent), text_(text) {
  setObjectName(QStringLiteral("doc.codeBlock"));
  auto* column = new QVBoxLayout(this);
  // One pixel stays free on each side, so the children do not cover the painted outline.
  column->setContentsMargins(1, 1, 1, 1);
  column->setSpacing(0);
  auto* head = new QHBoxLayout;
  head->setContentsMargins(10, 4, 10, 4);
  auto* name = new QLabel(label(lang));
  // The label may be the raw language tag; without this, QLabel could take a tag with markup in it
  // for rich text.
  name->setTextFormat(Qt::PlainText);
  name->setFont(Look::font(Look::Text::caption));
  QPalette p = name->palette();
  p.setColor(QPalette::WindowText, Look::secondary(this));
  name->setPalette(p);
  head->addWidget(name);
  head->addStretch(1);
  copy_ = new QPushButton(L(QStringLiteral("복사")));
  copy_->setObjectName(QStringLiteral("ai.code.copy"));
  copy_->setFlat(true);
  copy_->setFont(Look::font(Look::Text::caption));
  connect(copy_, &QPushButton::clicked, this, [this] {
    QClipboard* board = QApplication::clipboard();
    board->clear();
    board->setText(text_);
    setCopied(true);
    // Each press waits on its own; the first wait to end restores the title.
    QTimer::singleShot(2000, this, [this] { setCopied(false); });
  });
  head->addWidget(copy_);
  column->addLayout(head);
  column->addWidget(Look::divider());

  auto* code = new CodeText;
  code->setObjectName(QStringLiteral("doc.code"));
  code->setReadOnly(true);
  code->setFrameShape(QFrame::NoFrame);
  code->setLineWrapMode(QTextEdit::NoWrap);
  code->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  code->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  code->viewport()->setAutoFillBackground(false);
  code->setAutoFillBackground(false);
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  mono.setPixelSize(12);
  code->document()->setDefaultFont(mono);
  code->document()->setDocumentMargin(10);
  QTextCursor cursor(code->document());
  cursor.insertText(text);
  for (const auto& range : highlighted(text, tokens, Look::dark(this))) {
    cursor.setPosition(range.start);
    cursor.setPosition(range.start + range.length, QTextCursor::KeepAnchor);
    // Merging changes only the properties the range's format sets, so the rest of the character
    // format stays.
    cursor.mergeCharFormat(range.format);
  }
  // The view's own caret went along with the inserted text to its end, and the view scrolls to
  // keep it in sight: put it back at the start, so the code opens at its first column.
  code->moveCursor(QTextCursor::Start);
  code->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The scroll bar's height is reserved even while the bar is hidden. With the vertical bar
  // switched off, a horizontal bar appearing later would otherwise cover the last line.
  code->setFixedHeight(int(code->document()->size().height()) + 4 + code->horizontalScrollBar()->sizeHint().height());
  column->addWidget(code);
}

void CodeBlockView::setCopied(bool value) {
  showCopied(*copy_, value);
}

void CodeBlockView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor fill = palette().color(QPalette::Base);
  fill.setAlphaF(0.6);
  // The half-pixel inset lets a one-pixel outline fall on whole pixels instead of being cut at the
  // widget's edge.
  Look::roundBox(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, fill, Look::withAlpha(Look::secondary(this), 0.25));
}
