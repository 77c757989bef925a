/*
 * Turns parsed markdown blocks into a column of widgets. The view cuts the list into parts:
 * neighbouring blocks other than code share one text flow, and each top-level code block gets a
 * view of its own. A flow writes its blocks into a text document with a cursor and then takes the
 * height of its content. On new input both levels compare with what they showed last, so unchanged
 * widgets and the unchanged start of a text stay in place. A clicked link goes from the flow to
 * the view, which passes it to its handler or opens it outside.
 */
#include "Docs/MarkdownView.h"

#include "Docs/CodeBlockView.h"

#include "Views/Look.h"

#include <QAbstractTextDocumentLayout>
#include <QDesktopServices>
#include <QFontDatabase>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextTable>
#include <QVBoxLayout>

namespace {

// The quote depth of a block, for the bars drawn beside it.
constexpr int kQuoteDepth = QTextFormat::UserProperty + 1;
// Equal to the flow's tab stop distance, so that the text after a short list marker lines up with
// the wrapped lines below it. Change both together.
constexpr double kIndent = 20;

// Writes blocks one after another at its cursor, which stays at the end of what is written. first
// is true while the document's initial empty block is still unused.
struct Writer {
  QTextCursor cursor;
  QColor foreground;
  QColor secondary;
  QColor accent;
  bool dark = false;
  bool first = true;

  void block(double margin, int quotes, const QTextCharFormat& chars = {}) {
    QTextBlockFormat f;
    f.setLeftMargin(margin);
    f.setTopMargin(first ? 0 : 8);
    if (quotes) f.setProperty(kQuoteDepth, quotes);
    // Even a cleared document holds one empty block. The first block takes it over; inserting
    // instead would leave a blank line on top.
    if (first) {
      cursor.setBlockFormat(f);
      cursor.setBlockCharFormat(chars);
      cursor.setCharFormat(chars);
    } else {
      cursor.insertBlock(f, chars);
    }
    first = false;
  }

  void runs(const QList<MdRun>& runs, const QTextCharFormat& base) {
    for (const auto& piece : MdRun::pieces(runs, foreground)) {
      QTextCharFormat f = base;
      // The piece's format is merged over the base, so its own settings win and the rest, such as
      // a heading's weight, stay.
      f.merge(piece.format);
      cursor.insertText(piece.text, f);
    }
  }

  QTextCharFormat quoted(int quotes) const {
    QTextCharFormat f;
    // Outside quotes no colour is set, which leaves the text in the document's default colour.
    if (quotes) f.setForeground(secondary);
    return f;
  }

  // MarkdownView gives top-level code its own view, so what reaches this from there is code inside
  // a list or a quote.
  void code(const MdBlock& b, double margin, int quotes) {
    QTextCharFormat mono;
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(12);
    mono.setFont(font);
    block(margin, quotes, mono);
    QTextBlockFormat f = cursor.blockFormat();
    f.setBackground(Look::withAlpha(foreground, 0.05));
    f.setNonBreakableLines(true);
    cursor.setBlockFormat(f);
    // Highlight ranges count from the start of the code, so this position is added to each. A line
    // feed becomes a new text block but still takes one position, which keeps the offsets right.
    const int start = cursor.position();
    cursor.insertText(b.text, mono);
    const int end = cursor.position();
    for (const auto& range : highlighted(b.text, b.tokens, dark)) {
      QTextCursor c(cursor.document());
      c.setPosition(start + range.start);
      c.setPosition(start + range.start + range.length, QTextCursor::KeepAnchor);
      // Merging sets the highlight's own properties and keeps the fixed-width font.
      c.mergeCharFormat(range.format);
    }
    cursor.setPosition(end);
  }

  void blocks(const QList<MdBlock>& list, double margin, int quotes) {
    for (const MdBlock& b : list) one(b, margin, quotes);
  }

  // Writes one block and, for lists and quotes, the blocks inside it by recursion. margin is the
  // left edge in pixels and quotes the number of quotes around it.
  void one(const MdBlock& b, double margin, int quotes) {
    switch (b.kind) {
    case MdBlock::Kind::paragraph:
      block(margin, quotes);
      runs(b.runs, quoted(quotes));
      break;
    case MdBlock::Kind::heading: {
      QTextCharFormat f = quoted(quotes);
      f.setFontWeight(QFont::Bold);
      // 0.75 turns pixels into points at 96 dots per inch. Levels 1 and 2 are a tenth larger: 13
      // pixels would give 13 * 0.75 * 1.1 = 10.725 points.
      f.setFontPointSize(b.level <= 2 ? Look::font(Look::Text::headline).pixelSize() * 0.75 * 1.1
                                      : Look::font(Look::Text::callout).pixelSize() * 0.75);
      block(margin, quotes, f);
      QTextBlockFormat bf = cursor.blockFormat();
      bf.setTopMargin(first ? 0 : 12);
      bf.setHeadingLevel(std::clamp(b.level, 1, 6));
      cursor.setBlockFormat(bf);
      runs(b.runs, f);
      break;
    }
    case MdBlock::Kind::code: code(b, margin, quotes); break;
    case MdBlock::Kind::list: {
      // Numbering starts where the source does: a start of 3 gives "3.", "4." and so on.
      int n = b.start;
      for (const auto& item : b.items) {
        const QString marker = b.ordered ? QString::number(n++) + QLatin1Char('.') : QStringLiteral("•");
        bool led = false;
        for (const MdBlock& inner : item) {
          // A leading paragraph or heading shares the marker's line. A heading here is written as
          // plain text, without its size and weight.
          if (!led && (inner.kind == MdBlock::Kind::paragraph || inner.kind == MdBlock::Kind::heading)) {
            block(margin + kIndent, quotes);
            QTextBlockFormat f = cursor.blockFormat();
            // The negative indent pulls the first line back by 20, so the marker hangs left of the
            // text.
            f.setTextIndent(-kIndent);
            f.setTopMargin(3);
            cursor.setBlockFormat(f);
            QTextCharFormat m;
            m.setForeground(secondary);
            m.setFontFixedPitch(true);
            cursor.insertText(marker + QLatin1Char('\t'), m);
            runs(inner.runs, quoted(quotes));
            led = true;
            continue;
          }
          // An item that begins with something else, such as code or a table, gets a line for the
          // marker alone, and the content follows below.
          if (!led) {
            block(margin + kIndent, quotes);
            QTextBlockFormat f = cursor.blockFormat();
            f.setTextIndent(-kIndent);
            f.setTopMargin(3);
            cursor.setBlockFormat(f);
            QTextCharFormat m;
            m.setForeground(secondary);
            cursor.insertText(marker, m);
            led = true;
          }
          // Inner blocks start at the item's text edge, so margins add up: text in a top-level
          // list stands at 20, in a list inside it at 40.
          one(inner, margin + kIndent, quotes);
        }
        // An item without blocks still shows its marker.
        if (!led) {
          block(margin + kIndent, quotes);
          QTextCharFormat m;
          m.setForeground(secondary);
          QTextBlockFormat f = cursor.blockFormat();
          f.setTextIndent(-kIndent);
          cursor.setBlockFormat(f);
          cursor.insertText(marker, m);
        }
      }
      break;
    }
    // paintEvent() places the quote bars by the same 14 pixels per level; the two must change
    // together.
    case MdBlock::Kind::quote: blocks(b.blocks, margin + 14, quotes + 1); break;
    case MdBlock::Kind::table: table(b, margin, quotes); break;
    case MdBlock::Kind::rule: {
      block(margin, quotes);
      QTextBlockFormat f = cursor.blockFormat();
      f.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::PercentageLength, 100));
      cursor.setBlockFormat(f);
      break;
    }
    }
  }

  void table(const MdBlock& b, double margin, int quotes) {
    // The longest row sets the width: a head of 2 cells with a row of 3 gives 3 columns, and the
    // missing head cell stays empty.
    int columns = int(b.head.size());
    for (const auto& row : b.rows) columns = std::max(columns, int(row.size()));
    if (columns == 0) return;
    block(margin, quotes);
    QTextTableFormat f;
    f.setBorder(0.5);
    f.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    f.setBorderBrush(Look::withAlpha(secondary, 0.3));
    f.setCellSpacing(0);
    f.setCellPadding(4);
    f.setLeftMargin(margin);
    f.setTopMargin(4);
    const int rows = int(b.rows.size()) + (b.head.isEmpty() ? 0 : 1);
    QTextTable* t = cursor.insertTable(std::max(rows, 1), columns, f);
    auto cell = [&](int r, int c, const QList<MdRun>& runs, bool head) {
      QTextTableCell at = t->cellAt(r, c);
      QTextCursor inside = at.firstCursorPosition();
      QTextBlockFormat bf;
      // Columns without an entry in the alignment list are set to the left.
      const QString a = c < b.align.size() ? b.align[c] : QString();
      bf.setAlignment(a == QLatin1String("r") ? Qt::AlignRight : a == QLatin1String("c") ? Qt::AlignHCenter : Qt::AlignLeft);
      inside.setBlockFormat(bf);
      QTextCharFormat base = quoted(quotes);
      if (head) {
        base.setFontWeight(QFont::Bold);
        QTextTableCellFormat cf = at.format().toTableCellFormat();
        cf.setBackground(Look::withAlpha(foreground, 0.05));
        cf.setLeftPadding(8);
        cf.setRightPadding(8);
        at.setFormat(cf);
      } else {
        QTextTableCellFormat cf = at.format().toTableCellFormat();
        cf.setLeftPadding(8);
        cf.setRightPadding(8);
        at.setFormat(cf);
      }
      for (const auto& piece : MdRun::pieces(runs, foreground)) {
        QTextCharFormat cf = base;
        cf.merge(piece.format);
        inside.insertText(piece.text, cf);
      }
    };
    int r = 0;
    if (!b.head.isEmpty()) {
      for (int c = 0; c < b.head.size(); ++c) cell(0, c, b.head[c], true);
      r = 1;
    }
    for (const auto& row : b.rows) {
      for (int c = 0; c < row.size(); ++c) cell(r, c, row[c], false);
      ++r;
    }
    // Goes from the last cell to the text block behind the table; otherwise the following blocks
    // would be written into that cell.
    cursor = t->lastCursorPosition();
    cursor.movePosition(QTextCursor::NextBlock);
  }
};

} // namespace

MdTextFlow::MdTextFlow(QWidget* parent) : QTextBrowser(parent) {
  setObjectName(QStringLiteral("doc.flow"));
  // The browser must not follow links itself; a click then just sends anchorClicked, and
  // MarkdownView decides what happens.
  setOpenLinks(false);
  setOpenExternalLinks(false);
  setFrameShape(QFrame::NoFrame);
  // fit() makes the widget as high as its text, so scrolling is left to whatever holds it.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setTextInteractionFlags(Qt::TextBrowserInteraction);
  viewport()->setAutoFillBackground(false);
  setAutoFillBackground(false);
  document()->setDocumentMargin(0);
  setTabStopDistance(20);
  // The text is only ever written by setBlocks; no edit is undone.
  document()->setUndoRedoEnabled(false);
}

// Rewrites from the first block that differs. With A, B, C shown and A, B, D, E coming, same is 2:
// the text after B is removed and D and E are written.
void MdTextFlow::setBlocks(const QList<MdBlock>& blocks) {
  qsizetype same = 0;
  while (same < blocks.size() && same < shown_.size() && blocks[same] == shown_[same]) ++same;
  // Two empty lists also match at 0, but they go on, so that an empty flow still gets its height
  // from fit().
  if (same > 0 && same == blocks.size() && same == shown_.size()) return;
  Writer w{QTextCursor(document()), palette().color(QPalette::Text), Look::secondary(this), Look::accent(this), Look::dark(this)};
  if (same == 0) {
    document()->clear();
    ends_.clear();
  } else {
    // What follows the kept blocks goes; writing goes on after the last of them.
    w.cursor.setPosition(ends_[same - 1]);
    w.cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    w.cursor.removeSelectedText();
    ends_.resize(same);
    // Kept text stands before the cursor, so the next block must be inserted and not take over the
    // current one.
    w.first = false;
  }
  for (qsizetype i = same; i < blocks.size(); ++i) {
    w.one(blocks[i], 0, 0);
    // ends_ holds the cursor position after each top-level block, one entry per block of shown_;
    // the next call cuts at one of these.
    ends_.append(w.cursor.position());
  }
  shown_ = blocks;
  fit();
}

// Lays the text out at the present width, with 40 as the least, and takes the height that results,
// rounded up with 2 pixels to spare.
void MdTextFlow::fit() {
  document()->setTextWidth(std::max(40, viewport()->width()));
  const int h = int(std::ceil(document()->size().height())) + 2;
  // Setting the height brings a resize event, which calls fit() again; the comparison ends that
  // circle.
  if (height() != h) setFixedHeight(h);
  updateGeometry();
}

// Uses the same height formula as fit(), so that the layout and the fixed height agree.
QSize MdTextFlow::sizeHint() const { return {200, int(std::ceil(document()->size().height())) + 2}; }

void MdTextFlow::resizeEvent(QResizeEvent* event) {
  QTextBrowser::resizeEvent(event);
  fit();
}

void MdTextFlow::paintEvent(QPaintEvent* event) {
  QTextBrowser::paintEvent(event);
  // The bar beside quoted text, one per level, in the accent colour.
  QPainter painter(viewport());
  painter.setRenderHint(QPainter::Antialiasing);
  const auto* layout = document()->documentLayout();
  const int dy = -verticalScrollBar()->value();
  for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
    // Blocks without the property read as 0 and get no bar.
    const int quotes = b.blockFormat().property(kQuoteDepth).toInt();
    if (!quotes) continue;
    const QRectF r = layout->blockBoundingRect(b).translated(0, dy);
    if (!r.intersects(event->rect())) continue;
    for (int q = 0; q < quotes; ++q) {
      // Counts back from the block's margin, outermost level first. At depth 2 with a margin of 28
      // the bars stand at 28 - 28 + 2 = 2 and 28 - 14 + 2 = 16.
      const double x = b.blockFormat().leftMargin() - 14.0 * (quotes - q) + 2;
      painter.setPen(Qt::NoPen);
      painter.setBrush(Look::accent(this));
      painter.drawRoundedRect(QRectF(x, r.top(), 3, r.height()), 1.5, 1.5);
    }
  }
}

MarkdownView::MarkdownView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("doc.markdown"));
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(8);
  // The stretch takes the spare height and stays last, since rebuild() inserts views by index in
  // front of it.
  column_->addStretch(1);
}

void MarkdownView::setBlocks(const QList<MdBlock>& blocks) {
  // Equal blocks keep their views; while there are no parts, the rebuild runs anyway.
  if (blocks == blocks_ && !parts_.isEmpty()) return;
  blocks_ = blocks;
  rebuild();
}

// rebuild() compares blocks and not the override, so it would keep the old code views. Emptying
// parts_ first leaves it nothing to reuse; the text flows are made anew as well.
void MarkdownView::setCodeOverride(std::optional<MdCodeOverride> value) {
  override_ = std::move(value);
  // Every code block is made again by the new override.
  for (Part& part : parts_) drop(part.view);
  parts_.clear();
  rebuild();
}

// Web and mail addresses go to the system; a link with another scheme, such as file, does nothing.
void MarkdownView::openOutside(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"))
    QDesktopServices::openUrl(url);
}

void MarkdownView::clicked(const QUrl& url) {
  // A handler replaces the default entirely, so it must open web links itself if they are to open.
  if (onLink) onLink(url);
  else openOutside(url);
}

// Paragraph, list, code, code, paragraph becomes four parts: the first two blocks together, each
// code block alone, then the last paragraph.
QList<MarkdownView::Part> MarkdownView::partsOf(const QList<MdBlock>& blocks) {
  QList<Part> parts;
  for (const MdBlock& b : blocks) {
    const bool code = b.kind == MdBlock::Kind::code;
    if (code || parts.isEmpty() || parts.last().code) parts.append(Part{{}, code});
    parts.last().blocks.append(b);
  }
  return parts;
}

// The view leaves the column before it is retired, so that positions in the column keep matching
// the indices of the parts.
void MarkdownView::drop(QWidget* view) {
  column_->removeWidget(view);
  Look::retire(view);
}

QWidget* MarkdownView::viewOf(const Part& part) {
  if (!part.code) {
    auto* flow = new MdTextFlow(this);
    flow->setBlocks(part.blocks);
    connect(flow, &QTextBrowser::anchorClicked, this, &MarkdownView::clicked);
    return flow;
  }
  const MdBlock& b = part.blocks.first();
  // An override may return null to decline a block, which then gets the ordinary code view.
  QWidget* view = override_ && override_->view ? override_->view(b.lang, b.text, this) : nullptr;
  return view ? view : new CodeBlockView(b.lang, b.text, b.tokens, this);
}

// A reply being written grows at its end, and a description being edited changes in one place:
// the views of parts that did not change stay as they are, a text flow takes its new blocks in
// place, and only the other parts get new views.
void MarkdownView::rebuild() {
  QList<Part> next = partsOf(blocks_);
  for (qsizetype i = 0; i < next.size(); ++i) {
    Part& part = next[i];
    if (i < parts_.size()) {
      Part& old = parts_[i];
      // A text part can take over a text flow whatever its content, but a code view is kept only
      // for an equal block, as it is not updated in place.
      if (old.code == part.code && (!part.code || old.blocks == part.blocks)) {
        // The cast relies on viewOf(), which makes an MdTextFlow for each part without code.
        if (!part.code) static_cast<MdTextFlow*>(old.view)->setBlocks(part.blocks);
        // The old part is left with null, which tells the last loop that its view lives on.
        part.view = std::exchange(old.view, nullptr);
        continue;
      }
      drop(std::exchange(old.view, nullptr));
    }
    part.view = viewOf(part);
    // The parts before this one already have their views in the column, so the index of the part
    // is also its place there.
    column_->insertWidget(int(i), part.view);
  }
  // Old parts beyond the end of the new list still hold their views; these go now.
  for (Part& old : parts_)
    if (old.view) drop(old.view);
  parts_ = std::move(next);
}
