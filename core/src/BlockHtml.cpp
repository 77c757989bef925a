/*
 * Turns a JSON tree of text blocks into HTML. htmlOfBlocks starts a Writer at depth 0, which walks
 * the tree and appends to a single string in reading order; quotes and list items lead back into
 * the block functions one level deeper. Text passes through htmlEscape, and addresses in runs
 * through pageAddress, while the callbacks in the options can supply a code block's HTML or a
 * diagram link's address. Values of an unexpected type mostly read as empty, so a malformed part
 * loses its content rather than stopping the output.
 */
#include "BlockHtml.h"

#include "DocExport.h"

#include <algorithm>
#include <cctype>

namespace kestrova {
namespace {

// Blocks nest through quotes and list items; the script side cuts them far above this.
constexpr int kMaxDepth = 64;

// Answers a reference into the tree, or to a static empty string when the key is missing or holds
// no string, so callers need no check of their own.
const std::string& textOf(const Json& o, const char* key) {
  static const std::string none;
  const auto it = o.find(key);
  return it != o.end() && it->is_string() ? it->get_ref<const std::string&>() : none;
}

const Json& arrayOf(const Json& o, const char* key) {
  static const Json none = Json::array();
  const auto it = o.find(key);
  return it != o.end() && it->is_array() ? *it : none;
}

// Goes through double, so a level written as 2.0 is accepted and 2.7 becomes 2.
int intOf(const Json& o, const char* key, int fallback) {
  const auto it = o.find(key);
  return it != o.end() && it->is_number() ? static_cast<int>(it->get<double>()) : fallback;
}

// Run text: escaped, its line breaks as <br>.
std::string runText(const std::string& text) {
  std::string out;
  // Escaping comes first; the other way round the added <br> tags would be escaped too. "a\r\nb"
  // gives one break, as the carriage return is dropped.
  for (char c : htmlEscape(text)) {
    if (c == '\n') out += "<br>\n";
    else if (c != '\r') out += c;
  }
  return out;
}

class Writer {
public:
  explicit Writer(const BlockHtmlOptions& options) : options_(options) {}

  void blocks(const Json& list, int depth) {
    // Content nested deeper than kMaxDepth is left out, which bounds the recursion; a quote at the
    // limit still writes its own empty tags.
    if (!list.is_array() || depth > kMaxDepth) return;
    for (const Json& b : list)
      if (b.is_object()) block(b, depth);
  }

  std::string out;

private:
  void runs(const Json& list) {
    if (!list.is_array()) return;
    for (const Json& r : list)
      if (r.is_object()) run(r);
  }

  // Wraps from the inside out: code, struck, italic, bold, then the link around them all. A run
  // with "b" and "c" gives <strong><code>x</code></strong>. A mark counts when its key is present,
  // whatever its value.
  void run(const Json& r) {
    std::string inner = runText(textOf(r, "v"));
    if (r.contains("img")) {
      // When the address is refused, `inner` keeps the escaped text, which would have been the
      // alternative text.
      if (const auto src = pageAddress(textOf(r, "img"), true))
        inner = "<img src=\"" + htmlEscape(*src) + "\" alt=\"" + htmlEscape(textOf(r, "v")) + "\">";
    }
    if (r.contains("c")) inner = "<code>" + inner + "</code>";
    if (r.contains("s")) inner = "<del>" + inner + "</del>";
    if (r.contains("i")) inner = "<em>" + inner + "</em>";
    if (r.contains("b")) inner = "<strong>" + inner + "</strong>";
    std::optional<std::string> href;
    // Given a callback, a diagram run never falls back to "a", even when the callback finds no
    // address. A picture that links to its own source gets no link around it.
    if (r.contains("d") && options_.diagram) href = options_.diagram(textOf(r, "d"));
    else if (r.contains("a") && textOf(r, "a") != textOf(r, "img")) href = pageAddress(textOf(r, "a"), false);
    if (href) inner = "<a href=\"" + htmlEscape(*href) + "\">" + inner + "</a>";
    out += inner;
  }

  void block(const Json& b, int depth) {
    const std::string& t = textOf(b, "t");
    if (t == "p") {
      out += "<p>";
      runs(arrayOf(b, "runs"));
      out += "</p>\n";
    } else if (t == "h") {
      // Level 6 with a shift of 1 would be h7, which HTML lacks, so it stays h6.
      const std::string tag = "h" + std::to_string(std::clamp(intOf(b, "level", 2) + options_.headingShift, 1, 6));
      out += "<" + tag + ">";
      runs(arrayOf(b, "runs"));
      out += "</" + tag + ">\n";
    } else if (t == "code") {
      code(textOf(b, "lang"), textOf(b, "text"));
    } else if (t == "list") {
      list(b, depth);
    } else if (t == "quote") {
      out += "<blockquote>\n";
      blocks(arrayOf(b, "blocks"), depth + 1);
      out += "</blockquote>\n";
    } else if (t == "table") {
      table(b);
    } else if (t == "hr") {
      out += "<hr>\n";
    }
  }

  void code(const std::string& lang, const std::string& text) {
    if (options_.code) {
      // The callback's result is written as it is, so it has to be finished HTML with its text
      // already escaped.
      if (const auto picture = options_.code(lang, text)) {
        out += *picture;
        return;
      }
    }
    out += lang.empty() ? "<pre><code>" : "<pre><code class=\"language-" + htmlEscape(lang) + "\">";
    out += htmlEscape(text) + "</code></pre>\n";
  }

  void list(const Json& b, int depth) {
    const bool ordered = b.value("ordered", false) == true;
    const int start = intOf(b, "start", 1);
    // The start attribute appears only when numbering departs from 1: a start of 3 gives <ol
    // start="3">.
    out += !ordered ? "<ul>\n" : start == 1 ? "<ol>\n" : "<ol start=\"" + std::to_string(start) + "\">\n";
    for (const Json& item : arrayOf(b, "items")) {
      if (!item.is_array()) continue;
      out += "<li>";
      // An item that opens with a paragraph holds its text directly, as a tight list does.
      size_t from = 0;
      if (!item.empty() && item[0].is_object() && textOf(item[0], "t") == "p") {
        runs(arrayOf(item[0], "runs"));
        from = 1;
        if (item.size() > 1) out += "\n";
      }
      for (size_t i = from; i < item.size(); ++i)
        if (item[i].is_object() && depth < kMaxDepth) block(item[i], depth + 1);
      out += "</li>\n";
    }
    out += ordered ? "</ol>\n" : "</ul>\n";
  }

  void table(const Json& b) {
    const Json& align = arrayOf(b, "align");
    // Only the fixed words right, center and left reach the style attribute; an unknown mark or a
    // column past the end of `align` gets no style.
    const auto cell = [&](const char* tag, const Json& runsOfCell, size_t column) {
      const std::string a = column < align.size() && align[column].is_string() ? align[column].get<std::string>() : "";
      const char* side = a == "r" ? "right" : a == "c" ? "center" : a == "l" ? "left" : nullptr;
      out += std::string("<") + tag + (side ? std::string(" style=\"text-align:") + side + "\"" : std::string()) + ">";
      runs(runsOfCell);
      out += std::string("</") + tag + ">";
    };
    out += "<table>\n";
    const Json& head = arrayOf(b, "head");
    if (!head.empty()) {
      out += "<thead><tr>";
      for (size_t c = 0; c < head.size(); ++c) cell("th", head[c], c);
      out += "</tr></thead>\n";
    }
    out += "<tbody>\n";
    for (const Json& row : arrayOf(b, "rows")) {
      if (!row.is_array()) continue;
      out += "<tr>";
      for (size_t c = 0; c < row.size(); ++c) cell("td", row[c], c);
      out += "</tr>\n";
    }
    out += "</tbody>\n</table>\n";
  }

  // Held by reference, so the options must outlive the Writer, as they do in htmlOfBlocks.
  const BlockHtmlOptions& options_;
};

} // namespace

std::optional<std::string> pageAddress(const std::string& url, bool picture) {
  // Browsers drop tabs and line breaks inside an address, and control characters and spaces
  // around it, before they read its scheme: the scheme is read, and the address written, so.
  std::string clean;
  for (char c : url)
    if (c != '\t' && c != '\n' && c != '\r') clean += c;
  // Compared as unsigned, since UTF-8 bytes above 0x7F would be negative in a signed char and be
  // stripped as blanks.
  const auto outside = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!clean.empty() && outside(clean.back())) clean.pop_back();
  const size_t begin = std::find_if_not(clean.begin(), clean.end(), outside) - clean.begin();
  clean.erase(0, begin);
  if (clean.empty()) return std::nullopt;
  const size_t colon = clean.find(':');
  // A colon after the first slash, question mark or hash is no scheme separator: "page?t=a:b" is
  // returned as a relative address, while "a:b" goes on to the scheme check.
  const size_t stop = clean.find_first_of("/?#");
  if (colon == std::string::npos || (stop != std::string::npos && stop < colon)) return clean; // no scheme
  std::string scheme = clean.substr(0, colon);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  if (scheme == "http" || scheme == "https" || scheme == "file") return clean;
  if (!picture) return scheme == "mailto" ? std::optional<std::string>(clean) : std::nullopt;
  // Lower-cases only the start, not a whole embedded picture. The longest prefix below has 18
  // characters, so 24 leave room for the separator after it.
  std::string head = clean.substr(0, 24);
  std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  for (const char* kind : {"data:image/png", "data:image/jpeg", "data:image/gif", "data:image/webp", "data:image/svg+xml"}) {
    const std::string k = kind;
    // The type must end right there, at ";" or ",": "data:image/png;base64,..." passes,
    // "data:image/pngx,..." does not.
    if (head.compare(0, k.size(), k) == 0 && head.size() > k.size() && (head[k.size()] == ';' || head[k.size()] == ','))
      return clean;
  }
  return std::nullopt;
}

std::string htmlOfBlocks(const Json& blocks, const BlockHtmlOptions& options) {
  Writer w(options);
  w.blocks(blocks, 0);
  return w.out;
}

} // namespace kestrova
