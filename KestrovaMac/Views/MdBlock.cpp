/*
 * Turns the core's JSON for a markdown text into a tree of MdBlock values, and turns their runs
 * and code tokens into Qt text formats for drawing. MdBlock::of and block call each other down
 * through lists and quotes, passing the depth along, while MdRun::of reads the inline text. Values
 * are checked for their JSON type before they are read, so a wrong one leaves the field's default
 * in place instead of throwing. MdRun::pieces builds diagram hrefs with diagramLink, and
 * linkedDiagram gets the name back from such a URL.
 */
#include "Views/MdBlock.h"

#include "Views/CodeText.h"

#include <QFontDatabase>

namespace {

using Json = nlohmann::json;

// The pointer refers into the object and is valid only as long as that lives. A key whose value is
// JSON null still gives a pointer, so callers that need a value check its type too.
const Json* key(const Json& object, const char* name) {
  const auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

// All or nothing: one element of the wrong type rejects the whole array, so tokens of [0, 3, "x"]
// are all left out. A missing key arrives as nullptr and gives false; an empty array gives true.
bool arrayOf(const Json* v, bool (*each)(const Json&)) {
  if (!v || !v->is_array()) return false;
  for (const Json& e : *v)
    if (!each(e)) return false;
  return true;
}
bool isObject(const Json& v) { return v.is_object(); }
bool isRuns(const Json& v) { return arrayOf(&v, isObject); }
bool isCells(const Json& v) { return arrayOf(&v, isRuns); }
bool isBlocks(const Json& v) { return arrayOf(&v, isObject); }
bool isNumber(const Json& v) { return v.is_number(); }
bool isString(const Json& v) { return v.is_string(); }

// get throws on a value that is not a string, so callers check the type first.
QString string(const Json& v) { return QString::fromStdString(v.get<std::string>()); }

const QString kPrefix = QStringLiteral("kestrova-diagram://open/");

std::optional<MdBlock> block(const Json& o, int depth) {
  const Json* t = key(o, "t");
  if (!t || !t->is_string()) return std::nullopt;
  const std::string kind = t->get<std::string>();
  MdBlock b;
  const Json* runs = key(o, "runs");
  if (kind == "p") {
    b.kind = MdBlock::Kind::paragraph;
    if (runs && isRuns(*runs)) b.runs = MdRun::of(*runs);
  } else if (kind == "h") {
    b.kind = MdBlock::Kind::heading;
    if (const Json* l = key(o, "level"); l && l->is_number()) b.level = int(l->get<double>());
    if (runs && isRuns(*runs)) b.runs = MdRun::of(*runs);
  } else if (kind == "code") {
    b.kind = MdBlock::Kind::code;
    if (const Json* l = key(o, "lang"); l && l->is_string()) b.lang = string(*l);
    if (const Json* x = key(o, "text"); x && x->is_string()) b.text = string(*x);
    if (const Json* k = key(o, "tokens"); arrayOf(k, isNumber))
      for (const Json& n : *k) b.tokens.append(qint32(n.get<double>()));
  } else if (kind == "list") {
    // depth counts the lists and quotes around this block: depths 0 to 31 are kept, and a list at
    // depth 32 is dropped with all its content. This also bounds the recursion between block and
    // MdBlock::of.
    if (depth >= MdBlock::maxNesting) return std::nullopt;
    b.kind = MdBlock::Kind::list;
    if (const Json* v = key(o, "ordered"); v && v->is_boolean()) b.ordered = v->get<bool>();
    if (const Json* v = key(o, "start"); v && v->is_number()) b.start = int(v->get<double>());
    if (const Json* v = key(o, "items"); arrayOf(v, isBlocks))
      for (const Json& item : *v) b.items.append(MdBlock::of(item, depth + 1));
  } else if (kind == "quote") {
    if (depth >= MdBlock::maxNesting) return std::nullopt;
    b.kind = MdBlock::Kind::quote;
    if (const Json* v = key(o, "blocks"); v && isBlocks(*v)) b.blocks = MdBlock::of(*v, depth + 1);
  } else if (kind == "table") {
    b.kind = MdBlock::Kind::table;
    if (const Json* v = key(o, "align"); arrayOf(v, isString))
      for (const Json& a : *v) b.align.append(string(a));
    if (const Json* v = key(o, "head"); v && isCells(*v))
      for (const Json& cell : *v) b.head.append(MdRun::of(cell));
    // One malformed cell drops all the rows, while align and head, checked on their own, stay.
    if (const Json* v = key(o, "rows"); arrayOf(v, isCells))
      for (const Json& row : *v) {
        QList<QList<MdRun>> cells;
        for (const Json& cell : row) cells.append(MdRun::of(cell));
        b.rows.append(cells);
      }
  } else if (kind == "hr") {
    b.kind = MdBlock::Kind::rule;
  } else {
    return std::nullopt;
  }
  return b;
}

bool linkSafe(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

} // namespace

QList<MdRun> MdRun::of(const nlohmann::json& runs) {
  QList<MdRun> out;
  if (!runs.is_array()) return out;
  for (const Json& o : runs) {
    MdRun r;
    // Keeps one run per element: anything but an object becomes an empty, unstyled run.
    if (!o.is_object()) {
      out.append(r);
      continue;
    }
    if (const Json* v = key(o, "v"); v && v->is_string()) r.text = string(*v);
    // The pointer itself converts to bool, so even "b": false makes the run bold.
    r.bold = key(o, "b");
    r.italic = key(o, "i");
    r.struck = key(o, "s");
    r.code = key(o, "c");
    if (const Json* a = key(o, "a"); a && a->is_string()) {
      // Strict parsing refuses a malformed URL instead of repairing it; the run then keeps its
      // text and has no link.
      const QUrl url(string(*a), QUrl::StrictMode);
      if (url.isValid() && !url.isEmpty()) r.link = url;
    }
    if (const Json* d = key(o, "d"); d && d->is_string()) r.diagram = string(*d);
    out.append(r);
  }
  return out;
}

// Works on the UTF-8 bytes, so "a é" ends the link as "a%20%C3%A9". The padding matters for bytes
// below 16: a line feed becomes "%0A", not "%A", which linkedDiagram would refuse.
QUrl MdRun::diagramLink(const QString& name) {
  QByteArray encoded;
  for (const char c : name.toUtf8()) {
    if (linkSafe(c)) encoded.append(c);
    else encoded.append('%').append(QByteArray::number(uchar(c), 16).toUpper().rightJustified(2, '0'));
  }
  return QUrl(kPrefix + QString::fromLatin1(encoded), QUrl::StrictMode);
}

std::optional<QString> MdRun::linkedDiagram(const QUrl& url) {
  if (!url.isValid()) return std::nullopt;
  const QString s = url.toString(QUrl::FullyEncoded);
  if (!s.startsWith(kPrefix)) return std::nullopt;
  const QByteArray rest = s.mid(kPrefix.size()).toLatin1();
  // A "%" not followed by two hexadecimal digits does not decode.
  for (qsizetype i = 0; i < rest.size(); ++i)
    if (rest[i] == '%' && (i + 2 >= rest.size() || !isxdigit(uchar(rest[i + 1])) || !isxdigit(uchar(rest[i + 2]))))
      return std::nullopt;
  const QByteArray bytes = QByteArray::fromPercentEncoding(rest);
  const QString name = QString::fromUtf8(bytes);
  // fromUtf8 puts U+FFFD in place of invalid bytes, so encoding the name again gives other bytes:
  // "%FF" comes back as EF BF BD and is refused.
  if (name.toUtf8() != bytes) return std::nullopt; // not UTF-8
  return name;
}

QList<MdRun::Piece> MdRun::pieces(const QList<MdRun>& runs, const QColor& foreground) {
  QList<Piece> out;
  for (const MdRun& r : runs) {
    QTextCharFormat f;
    if (r.bold) f.setFontWeight(QFont::Bold);
    if (r.italic) f.setFontItalic(true);
    if (r.struck) f.setFontStrikeOut(true);
    if (r.code) {
      f.setFontFamilies({QFontDatabase::systemFont(QFontDatabase::FixedFont).family()});
      f.setFontFixedPitch(true);
      // Taken from the text colour at 8% opacity, so the tint follows a light or dark foreground.
      QColor bg = foreground;
      bg.setAlphaF(0.08);
      f.setBackground(bg);
    }
    // A link of any other scheme stays in the run but gets no anchor, so its text is drawn like
    // the text around it.
    if (r.link) {
      const QString scheme = r.link->scheme().toLower();
      if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto")) {
        f.setAnchor(true);
        f.setAnchorHref(r.link->toString(QUrl::FullyEncoded));
        f.setFontUnderline(true);
      }
    }
    // Must come after the ordinary link: for a run with both, this href replaces the one set
    // above.
    if (r.diagram) {
      const QUrl url = diagramLink(*r.diagram);
      if (url.isValid()) {
        f.setAnchor(true);
        f.setAnchorHref(url.toString(QUrl::FullyEncoded));
        f.setFontUnderline(true);
        f.setUnderlineStyle(QTextCharFormat::DotLine);
        f.setUnderlineColor(foreground);
      }
    }
    out.append({r.text, f});
  }
  return out;
}

QList<MdBlock> MdBlock::of(const nlohmann::json& blocks, int depth) {
  QList<MdBlock> out;
  if (!blocks.is_array()) return out;
  for (const Json& o : blocks)
    if (o.is_object())
      if (auto b = block(o, depth)) out.append(std::move(*b));
  return out;
}

// Compares field by field, and down the tree through items and blocks. A field added to MdBlock
// has to be added here too, or blocks that differ only in it count as equal, also in MdPlaced's
// defaulted comparison.
bool MdBlock::operator==(const MdBlock& o) const {
  return kind == o.kind && runs == o.runs && level == o.level && lang == o.lang && text == o.text && tokens == o.tokens &&
         ordered == o.ordered && start == o.start && items == o.items && blocks == o.blocks && align == o.align &&
         head == o.head && rows == o.rows;
}

// Relies on two defaults: a new block is a paragraph, and text is the first member of MdRun, which
// the braces fill.
MdBlock MdBlock::plain(const QString& text) {
  MdBlock b;
  b.runs.append(MdRun{text});
  return b;
}

QList<QTextLayout::FormatRange> highlighted(const QString& text, const QList<qint32>& tokens, bool dark) {
  QList<QTextLayout::FormatRange> out;
  if (tokens.size() < 3) return out;
  const qint64 length = text.size();
  // One or two numbers left over at the end are ignored: of 7 numbers, the triples at 0 and 3 are
  // read. The sums are made in 64 bits, so start + count cannot overflow before it is compared
  // with the length.
  for (qsizetype i = 0; i + 2 < tokens.size(); i += 3) {
    const qint64 start = tokens[i], count = tokens[i + 1];
    const int kind = tokens[i + 2];
    if (start < 0 || count < 0 || start + count > length) continue;
    // The one token colour table, shared with the code view of the SQL and API sheets.
    const std::optional<QColor> color = CodeText::color(kind, dark);
    if (!color) continue;
    // A boundary inside a surrogate pair splits a character.
    const auto splits = [&](qint64 at) { return at > 0 && at < length && text[at].isLowSurrogate(); };
    // In "a😀b" the emoji takes units 1 and 2, so a token (0, 2) ends inside it and is skipped,
    // while (1, 2) is kept. The bounds in splits also keep text[at] from being read at the very
    // end of the text.
    if (splits(start) || splits(start + count)) continue;
    QTextLayout::FormatRange r;
    r.start = int(start);
    r.length = int(count);
    r.format.setForeground(*color);
    if (kind == 4) r.format.setFontItalic(true);
    if (kind == 1) r.format.setFontWeight(QFont::DemiBold);
    out.append(r);
  }
  return out;
}
