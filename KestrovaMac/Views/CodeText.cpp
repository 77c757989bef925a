/*
 * Shows code in a plain text widget, editable or not, and colours it from a flat token list.
 * setContent() splits the tokens by line into lines_, and CodeColours looks them up by block
 * number as the document highlights its blocks. text_ follows both setContent() and typing, so a
 * text handed back unchanged does not rebuild the document. applying_ and choosing_ keep the
 * view's own changes from being reported through onEdit and onCaret. With numbering on, a ruler in
 * the left margin calls back into paintNumbers().
 */
#include "Views/CodeText.h"

#include "Views/Look.h"

#include <QFontDatabase>
#include <QPainter>
#include <QScrollBar>
#include <QSyntaxHighlighter>
#include <QPaintEvent>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>

namespace {

// The runs a block was last coloured with; they move with the block when lines are inserted above.
struct BlockRuns : QTextBlockUserData {
  explicit BlockRuns(std::vector<CodeText::Run> runs) : runs(std::move(runs)) {}
  std::vector<CodeText::Run> runs;
};

bool separator(QChar c) { return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator; }

} // namespace

// Applies each block's runs as layout formats, so colouring never touches the text itself.
class CodeColours : public QSyntaxHighlighter {
public:
  explicit CodeColours(CodeText* view) : QSyntaxHighlighter(view->document()), view_(view) {}

  // Rebuilds the formats only; blocks already coloured keep the old ones until they are
  // highlighted again, as changeEvent() does. Index 0 stays unused because kinds run from 1 to 7.
  void restyle(bool dark) {
    for (int kind = 1; kind <= 7; ++kind) {
      QTextCharFormat f;
      f.setForeground(*CodeText::color(kind, dark));
      if (kind == 1) f.setFontWeight(QFont::DemiBold);
      if (kind == 4) f.setFontItalic(true);
      formats_[kind] = f;
    }
  }

protected:
  void highlightBlock(const QString& text) override {
    const int line = currentBlock().blockNumber();
    const auto& lines = view_->lines_;
    // A block past the end of lines_, for example one just typed, gets no colours until the next
    // setContent().
    std::vector<CodeText::Run> runs = line < int(lines.size()) ? lines[size_t(line)] : std::vector<CodeText::Run>{};
    const int length = int(text.size());
    int reached = 0; // the end of the runs applied so far: beyond it nothing is coloured yet
    for (const CodeText::Run& r : runs) {
      // The runs may be older than the text after an edit, so they are cut to the block: a run
      // from 8 to 14 in a block of 10 characters colours 8 and 9.
      const int end = std::min(r.start + r.length, length);
      if (r.start >= end) continue;
      const QTextCharFormat& f = formats_[r.kind];
      // Kinds 1 and 4 bring their own weight or slant and replace the format outright. With kind 1
      // on 0 to 10 and then kind 2 on 4 to 6, the second run takes the other branch: it changes
      // the colour and leaves the text demi-bold.
      if (r.start >= reached || r.kind == 1 || r.kind == 4) {
        setFormat(r.start, end - r.start, f);
      } else {
        // Over an earlier run a later one replaces the colour but keeps a font it does not set.
        for (int i = r.start; i < end;) {
          QTextCharFormat held = format(i);
          int j = i + 1;
          while (j < end && format(j) == held) ++j;
          held.setForeground(f.foreground());
          setFormat(i, j - i, held);
          i = j;
        }
      }
      reached = std::max(reached, end);
    }
    // The block takes ownership and deletes the data it held before. setContent() compares these
    // runs with the new ones.
    setCurrentBlockUserData(new BlockRuns(std::move(runs)));
  }

private:
  CodeText* view_;
  QTextCharFormat formats_[8];
};

CodeText::CodeText(bool editable, bool numbered, QWidget* parent) : QPlainTextEdit(parent) {
  setReadOnly(!editable);
  // A read-only view still lets the user select and copy.
  if (!editable) setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setFont(font());
  document()->setDefaultFont(font());
  document()->setDocumentMargin(6);
  colours_ = new CodeColours(this);
  colours_->restyle(Look::dark(this));
  if (numbered) {
    ruler_ = new LineNumberRuler(this);
    setViewportMargins(LineNumberRuler::thickness, 0, 0, 0);
    connect(this, &QPlainTextEdit::updateRequest, ruler_, [this](const QRect& rect, int dy) {
      if (dy) ruler_->scroll(0, dy);
      else ruler_->update(0, rect.y(), ruler_->width(), rect.height());
    });
  }
  connect(this, &QPlainTextEdit::textChanged, this, [this] {
    if (applying_) return;
    // Storing the typed text before the callback means that a setContent() with the same text,
    // even from inside onEdit, keeps the document and its caret.
    text_ = toPlainText();
    if (onEdit) onEdit(text_);
  });
  connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] {
    if (choosing_ || applying_ || !onCaret) return;
    // Reports the zero-based line where the selection starts, which is the caret's line when
    // nothing is selected.
    onCaret(document()->findBlock(textCursor().selectionStart()).blockNumber());
  });
}

CodeText::~CodeText() = default;

std::optional<QColor> CodeText::color(int kind, bool dark) {
  struct Pair {
    QRgb dark, light;
  };
  static const Pair table[] = {
      {0xFC5FA3, 0x9B2393}, {0x5DD8FF, 0x0B4F79}, {0xFC6A5D, 0xC41A16}, {0x7F8C98, 0x5D6C79},
      {0xD0BF69, 0x1C00CF}, {0xFD8F3F, 0xC45A00}, {0xD0A8FF, 0x3900A0},
  };
  if (kind < 1 || kind > 7) return std::nullopt;
  // QColor(QRgb) ignores the alpha byte, so the six-digit values come out opaque.
  return QColor(dark ? table[kind - 1].dark : table[kind - 1].light);
}

// Hides QWidget::font(): an unqualified font() in this class is this shared 12-pixel font, not the
// widget's own.
const QFont& CodeText::font() {
  static const QFont f = [] {
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPixelSize(12);
    f.setWeight(QFont::Normal);
    return f;
  }();
  return f;
}

const QFont& CodeText::bold() {
  static const QFont f = [] {
    QFont f = font();
    f.setWeight(QFont::DemiBold);
    return f;
  }();
  return f;
}

const QFont& CodeText::italic() {
  static const QFont f = [] {
    QFont f = font();
    f.setItalic(true);
    return f;
  }();
  return f;
}

// Tokens come in threes: start, length, kind. A token across a line break is split into runs
// relative to their lines: in "ab\ncd", start 1 and length 3 give one character at 1 on the first
// line and one at 0 on the second.
std::vector<std::vector<CodeText::Run>> CodeText::runsByLine(const QString& text, const QList<qint32>& tokens) {
  // Line starts and ends as the document splits blocks: at LF, CR, CR LF and U+2029.
  std::vector<int> starts{0}, ends;
  const int n = int(text.size());
  for (int i = 0; i < n; ++i) {
    if (!separator(text[i])) continue;
    ends.push_back(i);
    if (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
    starts.push_back(i + 1);
  }
  ends.push_back(n);
  std::vector<std::vector<Run>> lines(starts.size());
  for (qsizetype t = 0; t + 2 < tokens.size(); t += 3) {
    // Held in 64 bits so that start + length cannot overflow before the range check. A token
    // outside the text or of an unknown kind is skipped.
    const qint64 start = tokens[t], length = tokens[t + 1];
    const int kind = tokens[t + 2];
    if (start < 0 || length < 0 || start + length > n || kind < 1 || kind > 7) continue;
    const qint64 end = start + length;
    size_t line = size_t(std::upper_bound(starts.begin(), starts.end(), int(start)) - starts.begin()) - 1;
    for (; line < starts.size() && starts[line] <= end; ++line) {
      const int a = std::max<int>(int(start), starts[line]), b = std::min<int>(int(end), ends[line]);
      if (b > a) lines[line].push_back({a - starts[line], b - a, kind});
      if (ends[line] >= end) break;
    }
  }
  return lines;
}

bool CodeText::composing() const {
  const QTextBlock block = textCursor().block();
  return block.isValid() && block.layout() && !block.layout()->preeditAreaText().isEmpty();
}

// A new text replaces everything, and without tokens it is shown uncoloured. The same text with
// other tokens is only recoloured, so caret and scroll position stay; the same text without tokens
// changes no colours.
void CodeText::setContent(const QString& text, const std::optional<QList<qint32>>& tokens,
                          const std::optional<Reveal>& revealing) {
  const bool same = text == text_;
  // While an input method composes, the document is left alone; the next update recolours.
  if (!same || (tokens && *tokens != tokens_ && !composing())) {
    text_ = text;
    tokens_ = tokens.value_or(QList<qint32>{});
    lines_ = runsByLine(text_, tokens_);
    applying_ = true;
    if (!same) {
      // The colours follow from lines_ as the new blocks are laid out.
      setPlainText(text_);
      verticalScrollBar()->setValue(0);
    } else {
      for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        const auto* held = static_cast<const BlockRuns*>(b.userData());
        const size_t line = size_t(b.blockNumber());
        const std::vector<Run> none;
        const std::vector<Run>& wanted = line < lines_.size() ? lines_[line] : none;
        // Highlights again only blocks whose runs differ or that have none stored yet, which keeps
        // a token update in a long text cheap.
        if (!held || held->runs != wanted) colours_->rehighlightBlock(b);
      }
    }
    applying_ = false;
  }
  // Comes last, because the line numbers refer to the text just set.
  if (revealing) reveal(*revealing);
}

void CodeText::reveal(const Reveal& r) {
  // A request with the number handled last is ignored, so repeating it in later updates does not
  // pull the view back. The number is remembered even if the range turns out to be unusable.
  if (r.n == revealed_) return;
  revealed_ = r.n;
  if (r.to < r.from || r.from < 0) return;
  QTextDocument* doc = document();
  // characterCount() includes the final paragraph separator, which no cursor can stand behind.
  const int length = doc->characterCount() - 1;
  const int blocks = doc->blockCount();
  int e;
  if (r.from < blocks) e = doc->findBlockByNumber(r.from).position();
  // The end of the text is one more line after a last line that has text.
  else if (r.from == blocks && !doc->lastBlock().text().isEmpty()) e = length;
  else return;
  int c = length;
  if (r.to < blocks) {
    const QTextBlock last = doc->findBlockByNumber(r.to);
    // The range includes its last line with the line break: in "ab\ncd\nef", from 1 to 1 selects
    // positions 3 to 6. The last block's separator is cut off by the minimum.
    c = std::min(last.position() + last.length(), length);
  }
  QTextCursor cursor(doc);
  cursor.setPosition(e);
  cursor.setPosition(std::max(c, e), QTextCursor::KeepAnchor);
  choosing_ = true;
  setTextCursor(cursor);
  choosing_ = false;
  // Scroll so that the first revealed line sits about 40 px below the top, by whole rows.
  const QTextBlock first = doc->findBlock(e);
  int row = 0;
  for (QTextBlock b = doc->begin(); b.isValid() && b != first; b = b.next()) row += std::max(1, b.lineCount());
  const double rowHeight = QFontMetricsF(font()).lineSpacing();
  // QPlainTextEdit scrolls by rows, not pixels, which is why wrapped rows were counted above. With
  // rows of 15 pixels, 40 / 15 rounds to 3 rows left above the revealed line.
  verticalScrollBar()->setValue(std::max(0, row - int(std::lround(40.0 / rowHeight))));
  // Only the first revealed line is marked, and no further than the selection reaches.
  flash(e, std::min(first.length() - (e - first.position()), c - e));
}

void CodeText::flash(int from, int length) {
  if (length <= 0) return;
  QTextEdit::ExtraSelection mark;
  mark.cursor = QTextCursor(document());
  mark.cursor.setPosition(from);
  mark.cursor.setPosition(from + length, QTextCursor::KeepAnchor);
  mark.format.setBackground(QColor(255, 214, 10, 150));
  // Extra selections are painted over the view without changing the document or the user's
  // selection.
  setExtraSelections({mark});
  QTimer::singleShot(700, this, [this] { setExtraSelections({}); });
}

void CodeText::resizeEvent(QResizeEvent* event) {
  QPlainTextEdit::resizeEvent(event);
  if (ruler_) {
    const QRect r = contentsRect();
    // The ruler is a plain child lying in the viewport margin, which no layout manages, so it has
    // to be placed on every resize.
    ruler_->setGeometry(r.left(), r.top(), LineNumberRuler::thickness, r.height());
  }
}

void CodeText::changeEvent(QEvent* event) {
  QPlainTextEdit::changeEvent(event);
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
    colours_->restyle(Look::dark(this));
    colours_->rehighlight();
  }
}

int CodeText::firstVisibleLine() const { return firstVisibleBlock().blockNumber(); }

void CodeText::paintNumbers(QPainter& p, const QRect& area) {
  QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  f.setPixelSize(11);
  p.setFont(f);
  p.setPen(Look::secondary(this));
  const QFontMetrics fm(f);
  QTextBlock block = firstVisibleBlock();
  const QPointF offset = contentOffset();
  while (block.isValid()) {
    // Block geometry is relative to the content; the offset moves it to viewport coordinates,
    // which the ruler shares vertically.
    const QRectF box = blockBoundingGeometry(block).translated(offset);
    if (box.top() > area.bottom()) break;
    if (block.isVisible() && box.bottom() >= area.top()) {
      // The first row of the block: a wrapped line gets one number.
      const QTextLayout* layout = block.layout();
      const bool rows = layout && layout->lineCount() > 0;
      const double rowTop = box.top() + (rows ? layout->lineAt(0).y() : 0);
      const double rowHeight = rows ? layout->lineAt(0).height() : 14;
      const QString label = QString::number(block.blockNumber() + 1);
      const double y = rowTop + (rowHeight - fm.height()) / 2.0;
      // Aligns the numbers on the right, ending 6 pixels before the ruler's edge.
      const int x = LineNumberRuler::thickness - 6 - fm.horizontalAdvance(label);
      p.drawText(QPointF(x, y + fm.ascent()), label);
    }
    block = block.next();
  }
}

LineNumberRuler::LineNumberRuler(CodeText* text) : QWidget(text), text_(text) {}

int LineNumberRuler::firstNumber() const { return text_->firstVisibleLine() + 1; }

void LineNumberRuler::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  p.fillRect(event->rect(), palette().color(QPalette::Window));
  // The view does the drawing because the block geometry functions of QPlainTextEdit are
  // protected.
  text_->paintNumbers(p, event->rect());
}
