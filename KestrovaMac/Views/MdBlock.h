#pragma once
// The block tree of a markdown text as the core parses it, decoded from its JSON: blocks of seven
// kinds, and runs of inline text with their styles and links. Decoding never fails: a malformed
// part is left out or read at its default. Runs become plain text with character formats, never
// markup, so a description cannot carry HTML into a view.
#include <nlohmann/json.hpp>

#include <QList>
#include <QString>
#include <QStringList>
#include <QTextCharFormat>
#include <QTextLayout>
#include <QUrl>

#include <optional>

struct MdRun {
  QString text;
  bool bold = false;
  bool italic = false;
  bool struck = false;
  bool code = false;
  std::optional<QUrl> link;
  std::optional<QString> diagram;

  bool operator==(const MdRun&) const = default;

  // One run per object, in order; flags are set by the presence of their keys.
  static QList<MdRun> of(const nlohmann::json& runs);

  // A stretch of text and its format.
  struct Piece {
    QString text;
    QTextCharFormat format;
  };
  // The runs as formatted pieces, in order: styles, a faint background for code, links for http,
  // https and mailto only, diagram links (dotted underline) over ordinary ones.
  static QList<Piece> pieces(const QList<MdRun>& runs, const QColor& foreground);

  // "kestrova-diagram://open/" + the name, with every byte but letters, digits and "-._~" as %XX.
  static QUrl diagramLink(const QString& name);
  // The diagram name of such a link; none for any other URL or a rest that does not decode.
  static std::optional<QString> linkedDiagram(const QUrl& url);
};

struct MdBlock {
  enum class Kind { paragraph, heading, code, list, quote, table, rule };
  Kind kind = Kind::paragraph;
  QList<MdRun> runs;         // paragraph, heading
  int level = 2;             // heading
  QString lang;              // code
  QString text;              // code
  QList<qint32> tokens;      // code: (start, length, kind) triples
  bool ordered = false;      // list
  int start = 1;             // list
  QList<QList<MdBlock>> items; // list
  QList<MdBlock> blocks;     // quote
  QStringList align;         // table
  QList<QList<MdRun>> head;  // table
  QList<QList<QList<MdRun>>> rows; // table

  bool operator==(const MdBlock& other) const;

  // Quotes and lists nested deeper than this are left out.
  static constexpr int maxNesting = 32;
  // The blocks of a JSON array of block objects, in order; objects of no known kind are dropped.
  static QList<MdBlock> of(const nlohmann::json& blocks, int depth = 0);
  // A single paragraph of one plain run: what text the core could not parse reads as.
  static MdBlock plain(const QString& text);
};

// Formats over a code text from its (start, length, kind) triples, counted in UTF-16 units: a
// triple outside the text, of a kind without a colour in the code view's table, or splitting a
// character is skipped.
QList<QTextLayout::FormatRange> highlighted(const QString& text, const QList<qint32>& tokens, bool dark);
