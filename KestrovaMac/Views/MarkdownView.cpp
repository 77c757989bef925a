/*
 * Shows parsed markdown as a column of widgets, with text flows for running text and a separate
 * view for each code block. The block tree is first flattened into placed blocks that carry their
 * margin, quote depth and list marker, then cut into parts, and each part gets one view. Writer
 * turns placed blocks into document text for a flow. Updates are incremental on two levels: the
 * view keeps widgets whose parts still match, and a flow rewrites its document only from the first
 * block that differs.
 */
#include "Views/MarkdownView.h"

#include "Views/CodeBlockView.h"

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
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The quote depth of a block, for the bars drawn beside it.
constexpr int kQuoteDepth = QTextFormat::UserProperty + 1;

// Writes placed blocks at the cursor, one after the other. The cursor has to stand at the end of
// what is already written, and first tells whether the document is still empty.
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
    // An empty document already has one block, which is formatted instead of inserting another;
    // otherwise a blank line would stand at the top.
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
      // The run's own format goes over the base, so a run that sets a colour keeps it inside a
      // quote.
      f.merge(piece.format);
      cursor.insertText(piece.text, f);
    }
  }

  QTextCharFormat quoted(int quotes) const {
    QTextCharFormat f;
    if (quotes) f.setForeground(secondary);
    return f;
  }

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
    // Token ranges count from the start of the code, so the start is kept to turn them into
    // document positions.
    const int start = cursor.position();
    cursor.insertText(b.text, mono);
    const int end = cursor.position();
    for (const auto& range : highlighted(b.text, b.tokens, dark)) {
      // A second cursor does the colouring, and merging leaves the fixed font in place.
      QTextCursor c(cursor.document());
      c.setPosition(start + range.start);
      c.setPosition(start + range.start + range.length, QTextCursor::KeepAnchor);
      c.mergeCharFormat(range.format);
    }
    cursor.setPosition(end);
  }

  void one(const MdPlaced& p) {
    const MdBlock& b = p.block;
    if (!p.marker.isEmpty()) {
      // The marker hangs in the indent before the item's first line.
      block(p.margin, p.quotes);
      QTextBlockFormat f = cursor.blockFormat();
      // The negative indent pulls only the first line back to the left of the item's margin;
      // wrapped lines stay at the margin.
      f.setTextIndent(-MdPlaced::itemIndent);
      f.setTopMargin(3);
      cursor.setBlockFormat(f);
      QTextCharFormat m;
      m.setForeground(secondary);
      m.setFontFixedPitch(true);
      cursor.insertText(p.bare ? p.marker : p.marker + QLatin1Char('\t'), m);
      // A bare marker stands alone on its line, because the item's content follows as placed
      // blocks of its own.
      if (!p.bare) runs(b.runs, quoted(p.quotes));
      return;
    }
    switch (b.kind) {
    case MdBlock::Kind::paragraph:
      block(p.margin, p.quotes);
      runs(b.runs, quoted(p.quotes));
      break;
    case MdBlock::Kind::heading: {
      QTextCharFormat f = quoted(p.quotes);
      f.setFontWeight(QFont::Bold);
      // Look gives pixels and this setter wants points, hence the 0.75. Levels 1 and 2 come to 13
      // * 0.75 * 1.1 = 10.725 pt, deeper ones to 12 * 0.75 = 9 pt.
      f.setFontPointSize(b.level <= 2 ? Look::font(Look::Text::headline).pixelSize() * 0.75 * 1.1
                                      : Look::font(Look::Text::callout).pixelSize() * 0.75);
      block(p.margin, p.quotes, f);
      QTextBlockFormat bf = cursor.blockFormat();
      bf.setTopMargin(first ? 0 : 12);
      bf.setHeadingLevel(std::clamp(b.level, 1, 6));
      cursor.setBlockFormat(bf);
      runs(b.runs, f);
      break;
    }
    case MdBlock::Kind::code: code(b, p.margin, p.quotes); break;
    case MdBlock::Kind::table: table(b, p.margin, p.quotes); break;
    case MdBlock::Kind::rule: {
      block(p.margin, p.quotes);
      QTextBlockFormat f = cursor.blockFormat();
      f.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::PercentageLength, 100));
      cursor.setBlockFormat(f);
      break;
    }
    case MdBlock::Kind::list:
    case MdBlock::Kind::quote: break; // placed as their blocks
    }
  }

  void table(const MdBlock& b, double margin, int quotes) {
    int columns = int(b.head.size());
    // The widest row sets the column count: a head of 2 cells over a row of 3 makes 3 columns, and
    // the head's last cell stays empty. With no cells at all nothing is written.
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
      // The alignment list may be shorter than the row; columns beyond it, and values other than
      // "r" and "c", go left.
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
    // The last position in the table is inside its last cell. One block further is the text after
    // the table, where the next block has to go.
    cursor = t->lastCursorPosition();
    cursor.movePosition(QTextCursor::NextBlock);
  }
};

// Flattens the tree depth first, in reading order. Quotes and lists add no entry of their own: a
// quote raises margin and depth for its content, a list raises the margin and gives each item a
// marker. A list inside a quote thus ends up at quoteIndent + itemIndent with depth 1.
void place(const QList<MdBlock>& blocks, double margin, int quotes, QList<MdPlaced>& out) {
  for (const MdBlock& b : blocks) {
    switch (b.kind) {
    case MdBlock::Kind::quote: place(b.blocks, margin + MdPlaced::quoteIndent, quotes + 1, out); break;
    case MdBlock::Kind::list: {
      const double inner = margin + MdPlaced::itemIndent;
      int n = b.start;
      for (const auto& item : b.items) {
        // An ordered list that starts at 3 gives "3.", "4." and so on.
        const QString marker = b.ordered ? QString::number(n++) + QLatin1Char('.') : QStringLiteral("•");
        qsizetype from = 0;
        // Only a paragraph or heading can share the line with the marker. An item that is empty or
        // opens with something else, such as code or a nested list, gets a bare marker first.
        if (!item.isEmpty() && (item[0].kind == MdBlock::Kind::paragraph || item[0].kind == MdBlock::Kind::heading)) {
          out.append({item[0], inner, quotes, marker});
          from = 1;
        } else {
          out.append({MdBlock(), inner, quotes, marker, true});
        }
        place(item.mid(from), inner, quotes, out);
      }
      break;
    }
    default: out.append({b, margin, quotes}); break;
    }
  }
}

// A code block set in by its lists and quotes, with the quotes' bars beside it.
class MdIndent : public QWidget {
public:
  MdIndent(QWidget* inside, double margin, int quotes, QWidget* parent) : QWidget(parent), margin_(margin), quotes_(quotes) {
    setObjectName(QStringLiteral("doc.indent"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(int(std::lround(margin)), 0, 0, 0);
    row->setSpacing(0);
    inside->setParent(this);
    row->addWidget(inside);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    if (!quotes_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Look::accent(this));
    for (int q = 0; q < quotes_; ++q) {
      // Bars run from the outermost quote inwards. For two plain nested quotes the margin is twice
      // quoteIndent, so they stand at 2 and at quoteIndent + 2. MdTextFlow::paintEvent uses the
      // same formula, which keeps the bars in line across text and code.
      const double x = margin_ - MdPlaced::quoteIndent * (quotes_ - q) + 2;
      painter.drawRoundedRect(QRectF(x, 0, 3, height()), 1.5, 1.5);
    }
  }

private:
  double margin_;
  int quotes_;
};

} // namespace

QList<MdPlaced> MdPlaced::of(const QList<MdBlock>& blocks) {
  QList<MdPlaced> out;
  place(blocks, 0, 0, out);
  return out;
}

MdTextFlow::MdTextFlow(QWidget* parent) : QTextBrowser(parent) {
  setObjectName(QStringLiteral("doc.flow"));
  // The browser must not navigate by itself; a click only comes out as anchorClicked, which
  // MarkdownView handles.
  setOpenLinks(false);
  setOpenExternalLinks(false);
  setFrameShape(QFrame::NoFrame);
  // No scroll bars are needed, as fit makes the widget as tall as its text.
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

// Keeps the common beginning of the old and new lists and writes only the rest. With five blocks
// shown and the first three unchanged, the text after ends_[2] is removed and writing resumes with
// the fourth. shown_ and ends_ always have to match the document, one entry per placed block.
void MdTextFlow::setPlaced(const QList<MdPlaced>& blocks) {
  qsizetype same = 0;
  while (same < blocks.size() && same < shown_.size() && blocks[same] == shown_[same]) ++same;
  // Two empty lists do not count as unchanged here; they go on to clear the document and set the
  // height.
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
    // Text is already there, so the next block must be inserted instead of reformatting the last
    // kept one.
    w.first = false;
  }
  for (qsizetype i = same; i < blocks.size(); ++i) {
    w.one(blocks[i]);
    // Where this block's text ends is the point from which a later update can cut.
    ends_.append(w.cursor.position());
  }
  shown_ = blocks;
  fit();
}

void MdTextFlow::fit() {
  document()->setTextWidth(std::max(40, viewport()->width()));
  const int h = int(std::ceil(document()->size().height())) + 2;
  // Setting the height brings another resizeEvent and so another call of fit. The comparison ends
  // that loop, since the same width gives the same height.
  if (height() != h) setFixedHeight(h);
  updateGeometry();
}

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
      const double x = b.blockFormat().leftMargin() - MdPlaced::quoteIndent * (quotes - q) + 2;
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
  // The stretch stays last and takes up spare height, so the parts keep to the top.
  column_->addStretch(1);
}

void MarkdownView::setBlocks(const QList<MdBlock>& blocks) {
  if (blocks == blocks_ && !parts_.isEmpty()) return;
  blocks_ = blocks;
  rebuild();
}

void MarkdownView::setCodeOverride(std::optional<MdCodeOverride> value) {
  override_ = std::move(value);
  // Every code block is made again by the new override.
  for (Part& part : parts_) drop(part.view);
  // rebuild compares blocks, not the override, so it would keep unchanged code views if the old
  // parts were still listed.
  parts_.clear();
  rebuild();
}

void MarkdownView::openOutside(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  // Any other scheme, such as file, is ignored. This applies only while onLink is unset; a set
  // handler receives every link.
  if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"))
    QDesktopServices::openUrl(url);
}

void MarkdownView::clicked(const QUrl& url) {
  if (onLink) onLink(url);
  else openOutside(url);
}

QList<MarkdownView::Part> MarkdownView::partsOf(const QList<MdBlock>& blocks) {
  QList<Part> parts;
  for (const MdPlaced& b : MdPlaced::of(blocks)) {
    const bool code = b.block.kind == MdBlock::Kind::code;
    // Each code block is a part by itself, and neighbouring blocks of other kinds share one:
    // paragraph, list, code, code, paragraph gives four parts.
    if (code || parts.isEmpty() || parts.last().code) parts.append(Part{{}, code});
    parts.last().blocks.append(b);
  }
  return parts;
}

void MarkdownView::drop(QWidget* view) {
  column_->removeWidget(view);
  Look::retire(view);
}

QWidget* MarkdownView::viewOf(const Part& part) {
  if (!part.code) {
    auto* flow = new MdTextFlow(this);
    flow->setPlaced(part.blocks);
    connect(flow, &QTextBrowser::anchorClicked, this, &MarkdownView::clicked);
    return flow;
  }
  const MdPlaced& placed = part.blocks.first();
  const MdBlock& b = placed.block;
  // The override may decline a block by returning null, and the standard code view is used then.
  QWidget* view = override_ && override_->view ? override_->view(b.lang, b.text, this) : nullptr;
  if (!view) view = new CodeBlockView(b.lang, b.text, b.tokens, this);
  // Code at the top level needs neither indent nor bars and goes into the column unwrapped.
  if (placed.margin <= 0 && !placed.quotes) return view;
  return new MdIndent(view, placed.margin, placed.quotes, this);
}

// A reply being written grows at its end, and a description being edited changes in one place:
// the views of parts that did not change stay as they are, a text flow takes its new blocks in
// place, and only the other parts get new views.
void MarkdownView::rebuild() {
  // Parts are matched by position. Before step i, the layout holds the finished views at 0 to i -
  // 1, which is why inserting at i puts a new view in its place.
  QList<Part> next = partsOf(blocks_);
  for (qsizetype i = 0; i < next.size(); ++i) {
    Part& part = next[i];
    if (i < parts_.size()) {
      Part& old = parts_[i];
      // Text parts match whatever their blocks are, since a flow can update itself; a code part
      // has to be equal.
      if (old.code == part.code && (!part.code || old.blocks == part.blocks)) {
        // The cast holds because viewOf makes an MdTextFlow for every part that is not code.
        if (!part.code) static_cast<MdTextFlow*>(old.view)->setPlaced(part.blocks);
        // Taking the pointer out of the old part keeps the closing loop from dropping a view that
        // is still in use.
        part.view = std::exchange(old.view, nullptr);
        continue;
      }
      drop(std::exchange(old.view, nullptr));
    }
    part.view = viewOf(part);
    column_->insertWidget(int(i), part.view);
  }
  for (Part& old : parts_)
    if (old.view) drop(old.view);
  parts_ = std::move(next);
}
