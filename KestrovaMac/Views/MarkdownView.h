#pragma once
// A read-only view of markdown blocks. Runs of text, headings, lists, quotes, tables and rules are
// laid out in text flows (selectable, links clickable); each code block, at any depth of lists
// and quotes, is a CodeBlockView, or whatever the host's code override makes of it, set in by its
// list or quote. Nothing is read as markup.
#include "Views/MdBlock.h"

#include <QTextBrowser>
#include <QWidget>

#include <functional>

class QVBoxLayout;

// A host's own view of a code block (a picture of mermaid code, for instance); nullptr leaves the
// block to CodeBlockView.
struct MdCodeOverride {
  std::function<QWidget*(const QString& lang, const QString& text, QWidget* parent)> view;
};

// One block that holds no other blocks, where the view draws it: the blocks of lists and quotes
// are set in by their depth, and the first block of a list item follows the item's marker.
struct MdPlaced {
  MdBlock block;  // a paragraph, heading, code block, table or rule
  double margin = 0;
  int quotes = 0; // quotes around it, one bar each
  QString marker; // the list marker before it; empty for none
  bool bare = false; // the marker alone: an empty item, or one that opens with a list, quote or table

  bool operator==(const MdPlaced& other) const = default;
  // The leaf blocks of a block tree in reading order.
  static QList<MdPlaced> of(const QList<MdBlock>& blocks);
  // How far list items and quotes set their blocks in.
  static constexpr double itemIndent = 20;
  static constexpr double quoteIndent = 14;
};

// Consecutive blocks drawn into one document, as tall as its text. New blocks that share a
// beginning with the shown ones keep the text of that beginning and write only the rest.
class MdTextFlow : public QTextBrowser {
  Q_OBJECT
public:
  explicit MdTextFlow(QWidget* parent = nullptr);
  // The blocks with their code written in as text.
  void setBlocks(const QList<MdBlock>& blocks) { setPlaced(MdPlaced::of(blocks)); }
  void setPlaced(const QList<MdPlaced>& placed);
  const QList<MdPlaced>& placed() const { return shown_; }
  QSize sizeHint() const override;

protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  void fit();

  QList<MdPlaced> shown_;
  QList<int> ends_; // the document position after each shown block
};

class MarkdownView : public QWidget {
  Q_OBJECT
public:
  explicit MarkdownView(QWidget* parent = nullptr);

  void setBlocks(const QList<MdBlock>& blocks);
  const QList<MdBlock>& blocks() const { return blocks_; }
  void setCodeOverride(std::optional<MdCodeOverride> value);
  // What a click on a link does; without one, http, https and mailto links go to the desktop and
  // every other link is ignored.
  std::function<void(const QUrl& url)> onLink;
  // The default action for a link.
  static void openOutside(const QUrl& url);

private:
  // Blocks drawn by one view: a run of blocks in a text flow, or one code block.
  struct Part {
    QList<MdPlaced> blocks;
    bool code = false;
    QWidget* view = nullptr;
  };
  static QList<Part> partsOf(const QList<MdBlock>& blocks);
  void rebuild();
  QWidget* viewOf(const Part& part);
  void drop(QWidget* view);
  void clicked(const QUrl& url);

  QList<MdBlock> blocks_;
  QList<Part> parts_; // in the column's order
  std::optional<MdCodeOverride> override_;
  QVBoxLayout* column_;
};
