#pragma once
// The code view of SQL, DDL and YAML: plain text in a monospaced font, coloured from runs worked
// out elsewhere, flat (start, length, kind) triples counted in UTF-16 units, kinds 1 to 7. The
// owner hands in text and runs on every change; the view tells which of the two is new: new text
// replaces the content and scrolls to the top, new runs for the same text recolour only the lines
// whose runs changed, keeping caret, selection and scroll. Optionally editable (onEdit), with line
// numbers, a caret-line report and line reveals.
#include <QColor>
#include <QFont>
#include <QList>
#include <QPlainTextEdit>

#include <functional>
#include <optional>
#include <vector>

class CodeColours;
class QPainter;
class LineNumberRuler;

class CodeText : public QPlainTextEdit {
  Q_OBJECT
public:
  // Select and show the zero-based lines from..to (both included); n numbers the request, and
  // only a new n acts.
  struct Reveal {
    int from = 0;
    int to = 0;
    int n = -1;
  };
  // A run clipped to one line: offsets from the line's start.
  struct Run {
    int start;
    int length;
    int kind;
    bool operator==(const Run&) const = default;
  };

  // Editable exactly when editable; the ruler only when numbered. Neither changes later.
  CodeText(bool editable, bool numbered, QWidget* parent = nullptr);
  ~CodeText() override;

  // One update from the owner. Absent tokens: no colouring given (the same text keeps its colours).
  void setContent(const QString& text, const std::optional<QList<qint32>>& tokens,
                  const std::optional<Reveal>& reveal = std::nullopt);
  const QString& text() const { return text_; }
  const QList<qint32>& tokens() const { return tokens_; }

  // Called with the whole text after each edit by the user (not after setContent).
  std::function<void(const QString&)> onEdit;
  // Called with the caret's zero-based line when the user moves it (not for reveals).
  std::function<void(int)> onCaret;

  LineNumberRuler* ruler() const { return ruler_; }

  // The colour of a run kind, dark or light; none for a kind without one. Shared with the code
  // blocks of rendered markdown.
  static std::optional<QColor> color(int kind, bool dark);
  static const QFont& font();
  static const QFont& bold();
  static const QFont& italic();

  // The runs of each line of text (split as the document splits its blocks), in token order;
  // triples outside the text, negative or of a kind without colour are left out.
  static std::vector<std::vector<Run>> runsByLine(const QString& text, const QList<qint32>& tokens);

protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  friend class CodeColours;
  friend class LineNumberRuler;
  bool composing() const;
  int firstVisibleLine() const;
  void paintNumbers(QPainter& painter, const QRect& area);
  void reveal(const Reveal& r);
  void flash(int from, int length);

  CodeColours* colours_;
  LineNumberRuler* ruler_ = nullptr;
  QString text_;
  QList<qint32> tokens_;
  std::vector<std::vector<Run>> lines_;
  int revealed_ = -1;
  bool choosing_ = false;
  bool applying_ = false;
};

// The 42 px strip left of the text with the line numbers of the visible lines, right-aligned 6 px
// from its edge. A line that wraps is numbered once, at its first row.
class LineNumberRuler : public QWidget {
  Q_OBJECT
public:
  explicit LineNumberRuler(CodeText* text);
  static constexpr int thickness = 42;
  // The number of the first visible line (counting from 1).
  int firstNumber() const;

protected:
  void paintEvent(QPaintEvent*) override;

private:
  CodeText* text_;
};
