/*
 * Turns diagrams into a list of DocBlocks and writes that list out as markdown or HTML.
 * documentHead and diagramBlocks build the blocks from the model, keeping their text raw;
 * markdownOf and htmlOf each apply their own escaping, and htmlPage wraps a finished body into a
 * page. Both the picture and the Mermaid code go into the list, and each writer leaves one of them
 * out. Block order matters, since a picture takes its alternative text from the heading before it.
 * diagramAnchor ties headings to links between diagrams.
 */
#include "DocExport.h"

#include "AsciiText.h"
#include "BlockHtml.h"
#include "ElementText.h"
#include "Kinds.h"
#include "MermaidWrite.h"
#include "SceneFile.h"
#include "Words.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

namespace kestrova {
namespace {

using browse::textRef;

// Types outside the table come back as they are. L is applied on return and not while the static
// table is built, so the text is looked up on each call.
std::string diagramKindName(const std::string& type) {
  static const std::map<std::string, const char*> names = {
      {"ERDiagram", "ER 다이어그램"},
      {"ClassDiagram", "클래스 다이어그램"},
      {"InteractionDiagram", "시퀀스 다이어그램"},
      {"C4modelSystemLandscapeDiagram", "C4 시스템 전경 다이어그램"},
      {"C4modelSystemContextDiagram", "C4 시스템 컨텍스트 다이어그램"},
      {"C4modelContainerDiagram", "C4 컨테이너 다이어그램"},
      {"C4modelComponentDiagram", "C4 컴포넌트 다이어그램"},
      {"C4modelDynamicDiagram", "C4 동적 다이어그램"},
      {"C4modelDeploymentDiagram", "C4 배포 다이어그램"},
      {"StateDiagram", "상태 다이어그램"},
      {"BusinessProcessDiagram", "업무 프로세스 다이어그램"},
      {"UseCaseDiagram", "유스케이스 다이어그램"},
      {"ActivityDiagram", "액티비티 다이어그램"},
      {"EAProcessStepDiagram", "프로세스 단계 다이어그램"},
      {"EAFormDiagram", "화면 다이어그램"},
      {"DocumentationCabinet", "문서 보관함"},
  };
  const auto it = names.find(type);
  return it == names.end() ? type : L(it->second);
}

// A value shown in a table cell or a paragraph on one line.
std::string oneLine(const std::string& s) {
  std::string out;
  for (char c : s) out += (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
  return trimmed(out);
}

std::string actionText(const Json& fk, const char* field) {
  const std::string a = trimmed(textRef(fk, field));
  return a.empty() ? "-" : a;
}

// An id that names no element shows as "?", so a mapping with a lost column still gets its place
// in the text.
std::string columnName(const Model& model, const std::string& id) {
  const Json* c = model.elements.find(id);
  return c ? textRef(*c, "name") : std::string("?");
}

void tableBlocks(const Model& model, const Json& table, std::vector<DocBlock>& out) {
  out.push_back({DocBlock::Heading, 4, browse::elementName(model, table), {}});
  const std::string doc = trimmed(textRef(table, "doc"));
  if (!doc.empty()) out.push_back({DocBlock::Paragraph, 0, doc, {}});
  std::set<std::string> foreignColumns;
  // Only relationships that end on this table mark its columns as foreign keys; for those that
  // start here, the child columns belong to another table unless it refers to itself.
  for (const Json* fk : browse::relationshipsOf(model, textRef(table, "id")))
    if (textRef(*fk, "to") == textRef(table, "id"))
      for (const Json& pair : fk->value("mapping", Json::array()))
        if (pair.is_object()) foreignColumns.insert(pair.value("childColumn", std::string()));
  DocBlock rows{DocBlock::Table, 0, {}, {{L("컬럼"), L("타입"), L("키"), "NULL", L("설명")}}};
  for (const Json* c : browse::orderedRecords(model.elements, model.elements.with("parent", textRef(table, "id")))) {
    if (textRef(*c, "type") != kind::Column) continue;
    std::string key = flag(*c, "pk") ? "PK" : "";
    if (foreignColumns.count(textRef(*c, "id"))) key += key.empty() ? "FK" : ", FK";
    // A primary key column reads NOT NULL whatever its own nullable field says; other columns
    // count as nullable when the field is absent.
    const bool nullable = !flag(*c, "pk") && flag(*c, "nullable", true);
    rows.rows.push_back({textRef(*c, "name"), browse::columnType(*c), key, nullable ? "NULL" : "NOT NULL",
                         oneLine(textRef(*c, "doc"))});
  }
  // The first row is the header, so a single row means there are no columns and the table is left
  // out.
  if (rows.rows.size() > 1) out.push_back(std::move(rows));
}

void classBlocks(const Model& model, const Json& cls, std::vector<DocBlock>& out) {
  out.push_back({DocBlock::Heading, 4, browse::elementName(model, cls), {}});
  const std::string doc = trimmed(textRef(cls, "doc"));
  if (!doc.empty()) out.push_back({DocBlock::Paragraph, 0, doc, {}});
  DocBlock rows{DocBlock::Table, 0, {}, {{L("멤버"), L("종류"), L("타입"), L("가시성")}}};
  for (const Json* m : browse::orderedRecords(model.elements, model.elements.with("parent", textRef(cls, "id")))) {
    // Children of other types are passed over and get no row.
    const std::string& type = textRef(*m, "type");
    if (type == kind::Attribute)
      rows.rows.push_back({textRef(*m, "name"), L("속성"), textRef(*m, "dataType"), textRef(*m, "visibility")});
    else if (type == kind::Operation)
      rows.rows.push_back({textRef(*m, "name") + "()", L("오퍼레이션"), textRef(*m, "returnType"), textRef(*m, "visibility")});
  }
  if (rows.rows.size() > 1) out.push_back(std::move(rows));
}

// The first field with visible text wins, in the order listed.
std::string descriptionOf(const Json& e) {
  for (const char* field : {"doc", "description", "text", "summary"}) {
    const std::string v = oneLine(textRef(e, field));
    if (!v.empty()) return v;
  }
  return {};
}

// Going through oneLine first keeps a line break from ending a table row early, and the escaped
// "|" keeps a cell from splitting: a|b becomes a\|b. Each character is looked at once, so added
// backslashes are not escaped again.
std::string inlineMarkdown(const std::string& s) {
  std::string out;
  for (char c : oneLine(s)) {
    if (std::string("\\`*_[]<>#|").find(c) != std::string::npos) out += '\\';
    out += c;
  }
  return out;
}

// The fence must be longer than any run of backticks in the text, or the block would close inside
// it. A run of three gives four; a single backtick still gives the minimum of three.
std::string fence(const std::string& text) {
  size_t longest = 0, run = 0;
  for (char c : text) {
    run = c == '`' ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return std::string(std::max<size_t>(3, longest + 1), '`');
}

} // namespace

std::string utcText(double timeMs) {
  // A time that is not finite cannot be converted to an integer, so it reads as 1970-01-01 00:00
  // UTC.
  if (!std::isfinite(timeMs)) timeMs = 0;
  // Rounds down and not towards zero, so -1 ms is second -1. The quotient and rest below are then
  // 0 and -1, which the correction turns into day -1 and 86399 seconds: 1969-12-31 23:59.
  const long long seconds = static_cast<long long>(std::floor(timeMs / 1000.0));
  long long days = seconds / 86400;
  long long rest = seconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  // Civil date from days since 1970-01-01 (proleptic Gregorian).
  const long long z = days + 719468;
  // An era is 400 years, or 146097 days. Integer division truncates towards zero, so a negative z
  // is shifted first to make it round down.
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  // For 1970-01-01, z is 719468 and era 4, which leaves doe 135080, yoe 369 and doy 306. Then mp
  // is 10, d is 1 and m is 1.
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  const long long d = doy - (153 * mp + 2) / 5 + 1;
  const long long m = mp < 10 ? mp + 3 : mp - 9;
  // January and February close the March-based year and belong to the next calendar year: 369 +
  // 1600 + 1 gives 1970.
  const long long y = yoe + era * 400 + (m <= 2);
  char out[48];
  std::snprintf(out, sizeof out, "%04lld-%02lld-%02lld %02lld:%02lld UTC", y, m, d, rest / 3600, (rest % 3600) / 60);
  return out;
}

std::vector<DocBlock> documentHead(const std::string& title, double timeMs, const std::vector<std::string>& contents) {
  std::vector<DocBlock> out;
  out.push_back({DocBlock::Heading, 1, title, {}});
  out.push_back({DocBlock::Paragraph, 0, L("내보낸 때: {0}", {utcText(timeMs)}), {}});
  // A single diagram gets no table of contents.
  if (contents.size() > 1) {
    DocBlock list{DocBlock::Table, 0, {}, {{"#", L("다이어그램")}}};
    for (size_t i = 0; i < contents.size(); ++i) list.rows.push_back({std::to_string(i + 1), contents[i]});
    out.push_back(std::move(list));
  }
  return out;
}

// Writes each byte of the trimmed name as two hex digits, so "ER" gives diagram-4552 and a name in
// any script becomes a plain ASCII id. Headings and links both use this function and must go on
// doing so, or links would miss their targets. Equal names give equal anchors.
std::string diagramAnchor(const std::string& name) {
  static const char* const hex = "0123456789abcdef";
  std::string out = "diagram-";
  // The byte has to be unsigned: a negative char would index before the start of hex.
  for (unsigned char c : trimmed(name)) {
    out += hex[c >> 4];
    out += hex[c & 15];
  }
  return out;
}

std::vector<DocBlock> diagramBlocks(const Model& model, const Json& diagram, const Description& description,
                                    const std::string& pictureSvg) {
  std::vector<DocBlock> out;
  const std::string name = trimmed(diagram.value("name", std::string()));
  DocBlock heading{DocBlock::Heading, 2, name.empty() ? L("(이름 없음)") : name, {}};
  // The anchor comes from the real name and not from the placeholder shown for an unnamed diagram.
  heading.anchor = diagramAnchor(name);
  out.push_back(std::move(heading));
  std::string where = diagramKindName(diagram.value("type", std::string()));
  const std::string path = diagram.value("path", std::string());
  if (!path.empty()) where += " · " + path;
  out.push_back({DocBlock::Paragraph, 0, where, {}});
  if (!pictureSvg.empty()) out.push_back({DocBlock::Picture, 0, pictureSvg, {}});
  // The last character of the code is cut off, as markdownOf writes its own line break after the
  // text. The test for empty code keeps size() - 1 from wrapping around.
  if (const std::string code = mermaidOf(model, diagram); !code.empty())
    out.push_back({DocBlock::Code, 0, code.substr(0, code.size() - 1), {}, "mermaid"});
  if (!trimmed(description.text).empty()) {
    // The text goes in untrimmed, because the headings in description.read point at its lines by
    // number and removing leading lines would shift them.
    DocBlock doc{DocBlock::Markdown, 0, description.text, {}};
    doc.read = description.read;
    out.push_back(std::move(doc));
  }

  // The elements placed on the diagram, in painting order, each once.
  std::vector<const Json*> shapes;
  for (const std::string& id : model.shapes.with("diagram", diagram.value("id", std::string())))
    if (const Json* s = model.shapes.find(id)) shapes.push_back(s);
  browse::sortByOrd(shapes);
  std::vector<const Json*> tables, foreignKeys, views, classes, resources, others;
  std::set<std::string> seen;
  for (const Json* s : shapes) {
    const Json* e = model.elements.find(textRef(*s, "element"));
    // Shapes without an element in the model are skipped, and an element shown by several shapes
    // keeps the place of the first.
    if (!e || !seen.insert(textRef(*e, "id")).second) continue;
    const std::string& type = textRef(*e, "type");
    if (type == kind::Table) tables.push_back(e);
    else if (type == kind::ForeignKey) foreignKeys.push_back(e);
    else if (type == kind::View) views.push_back(e);
    else if (type == kind::Class || type == "Interface") classes.push_back(e);
    else if (type == "RestResource") resources.push_back(e);
    else others.push_back(e);
  }
  if (!tables.empty()) {
    out.push_back({DocBlock::Heading, 3, L("테이블"), {}});
    for (const Json* t : tables) tableBlocks(model, *t, out);
  }
  if (!foreignKeys.empty()) {
    out.push_back({DocBlock::Heading, 3, L("관계"), {}});
    DocBlock rows{DocBlock::Table, 0, {}, {{L("이름"), L("부모 테이블"), L("자식 테이블"), L("컬럼"), "ON DELETE", "ON UPDATE"}}};
    // Only relationships placed on this diagram are listed here, while the FK marks in the column
    // tables come from the whole model. A column can therefore read FK without a row in this
    // table.
    for (const Json* fk : foreignKeys) {
      std::string columns;
      for (const Json& pair : fk->value("mapping", Json::array())) {
        if (!pair.is_object()) continue;
        if (!columns.empty()) columns += ", ";
        columns += columnName(model, pair.value("parentColumn", std::string())) + " → " +
                   columnName(model, pair.value("childColumn", std::string()));
      }
      const Json* parent = model.elements.find(textRef(*fk, "from"));
      const Json* child = model.elements.find(textRef(*fk, "to"));
      // An end that is not in the model shows as "?", and the row is still written.
      rows.rows.push_back({textRef(*fk, "name"), parent ? textRef(*parent, "name") : "?",
                           child ? textRef(*child, "name") : "?", columns, actionText(*fk, "onDelete"),
                           actionText(*fk, "onUpdate")});
    }
    out.push_back(std::move(rows));
  }
  if (!views.empty()) {
    out.push_back({DocBlock::Heading, 3, L("뷰"), {}});
    for (const Json* v : views) {
      out.push_back({DocBlock::Heading, 4, browse::elementName(model, *v), {}});
      // No language is set here, so htmlOf writes the query out as well; it leaves out only blocks
      // marked "mermaid".
      if (!trimmed(textRef(*v, "query")).empty()) out.push_back({DocBlock::Code, 0, trimmed(textRef(*v, "query")), {}});
    }
  }
  if (!classes.empty()) {
    out.push_back({DocBlock::Heading, 3, L("클래스"), {}});
    for (const Json* c : classes) classBlocks(model, *c, out);
  }
  if (!resources.empty()) {
    out.push_back({DocBlock::Heading, 3, L("REST 리소스"), {}});
    DocBlock rows{DocBlock::Table, 0, {}, {{L("메서드"), "URI", L("요약")}}};
    for (const Json* r : resources)
      rows.rows.push_back({textRef(*r, "method"), textRef(*r, "uri"), oneLine(textRef(*r, "summary"))});
    out.push_back(std::move(rows));
  }
  if (!others.empty()) {
    out.push_back({DocBlock::Heading, 3, L("그 밖의 요소"), {}});
    DocBlock rows{DocBlock::Table, 0, {}, {{L("이름"), L("종류"), L("설명")}}};
    for (const Json* e : others)
      rows.rows.push_back({browse::elementName(model, *e), browse::kindName(textRef(*e, "type")), descriptionOf(*e)});
    out.push_back(std::move(rows));
  }
  return out;
}

// Headings, paragraphs and cells are escaped, while code and descriptions go out as markdown of
// their own. Each block ends with an empty line, so that it cannot run into the next one.
std::string markdownOf(const std::vector<DocBlock>& blocks) {
  std::string out;
  for (const DocBlock& b : blocks) {
    switch (b.kind) {
    case DocBlock::Heading:
      out += std::string(static_cast<size_t>(std::max(1, std::min(6, b.level))), '#') + " " + inlineMarkdown(b.text) + "\n\n";
      break;
    case DocBlock::Paragraph:
      out += inlineMarkdown(b.text) + "\n\n";
      break;
    case DocBlock::Table:
      for (size_t r = 0; r < b.rows.size(); ++r) {
        out += "|";
        for (const std::string& cell : b.rows[r]) out += " " + inlineMarkdown(cell) + " |";
        out += "\n";
        // The separator line after the first row is what makes markdown read the rows as a table,
        // so it needs one column for each header cell.
        if (r == 0) {
          out += "|";
          for (size_t i = 0; i < b.rows[0].size(); ++i) out += " --- |";
          out += "\n";
        }
      }
      out += "\n";
      break;
    case DocBlock::Code: {
      const std::string f = fence(b.text);
      out += f + b.lang + "\n" + b.text + "\n" + f + "\n\n";
      break;
    }
    case DocBlock::Markdown:
      // A description that was not read has no heading list, so its headings keep their levels.
      out += trimmed(shiftedHeadings(b.text, b.read.is_object() ? b.read.value("headings", Json::array()) : Json::array(),
                                     kDescriptionShift)) +
             "\n\n";
      break;
    case DocBlock::Picture: break; // markdown shows the diagram as its Mermaid code
    }
  }
  return out;
}

// Rewrites headings by the list given and does not look for them itself. An entry holds the first
// line, the line after the last, and the level, with lines counted from 0. Whatever the input
// used, lines are joined again with "\n".
std::string shiftedHeadings(const std::string& markdown, const Json& headings, int by) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < markdown.size(); ++i) {
    const char c = markdown[i];
    // The first half of "\r\n" is passed over, so the pair counts as one break; counting two would
    // put the heading line numbers off.
    if (c == '\r' && i + 1 < markdown.size() && markdown[i + 1] == '\n') continue;
    if (c == '\n' || c == '\r') lines.emplace_back();
    else lines.back() += c;
  }
  // Lines are marked here and left out at the end. Erasing them at once would shift the numbers
  // that later entries refer to.
  std::vector<bool> dropped(lines.size(), false);
  if (headings.is_array()) {
    for (const Json& h : headings) {
      if (!h.is_array() || h.size() != 3 || !h[0].is_number_integer() || !h[1].is_number_integer() || !h[2].is_number_integer())
        continue;
      const long long first = h[0].get<long long>(), after = h[1].get<long long>();
      // Entries that are empty, reversed or reach beyond the text are skipped, so the indexing
      // below stays in range.
      if (first < 0 || after <= first || after > static_cast<long long>(lines.size())) continue;
      // The clamp keeps the level within what headings allow: level 2 shifted by 2 gets four
      // marks, level 5 shifted by 2 gets six and not seven.
      const std::string marks(static_cast<size_t>(std::clamp(h[2].get<int>() + by, 1, 6)), '#');
      std::string& line = lines[static_cast<size_t>(first)];
      const size_t at = line.find_first_not_of(' ');
      if (after == first + 1 && at != std::string::npos && line[at] == '#') {
        // "## Title ##": the marks before the title take the new level.
        const size_t text = line.find_first_not_of('#', at);
        // Shifted by 2, "## Title ##" becomes "#### Title ##": the closing marks stay as they
        // were, and leading spaces go. A line of marks alone becomes just the new marks.
        line = marks + (text == std::string::npos ? std::string() : line.substr(text));
        continue;
      }
      // A title over a line of "=" or "-": one line of marks and the title's lines joined.
      std::string title;
      for (long long i = first; i < after - 1; ++i) {
        const std::string part = trimmed(lines[static_cast<size_t>(i)]);
        if (!part.empty()) title += (title.empty() ? "" : " ") + part;
        if (i > first) dropped[static_cast<size_t>(i)] = true;
      }
      line = marks + " " + title;
      dropped[static_cast<size_t>(after - 1)] = true;
    }
  }
  std::string out;
  // A flag and not out.empty() decides about the line break, since an empty first line leaves out
  // empty but still needs its break.
  bool first = true;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (dropped[i]) continue;
    if (!first) out += '\n';
    out += lines[i];
    first = false;
  }
  return out;
}

// Both kinds of quotes are escaped too, so the result fits into attribute values as well as text.
std::string htmlEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '"': out += "&quot;"; break;
    case '\'': out += "&#39;"; break;
    case '\t':
    case '\n':
    case '\r': out += c; break;
    default:
      // Other control characters may not appear in XML at all (SVG shares this escape).
      if (static_cast<unsigned char>(c) >= 0x20) out += c;
    }
  }
  return out;
}

// As base64 the picture needs no escaping inside the attribute; the alternative text does, and is
// put on one line first.
std::string svgPictureHtml(const std::string& svg, const std::string& alt) {
  return "<div class=\"picture\"><img src=\"data:image/svg+xml;base64," +
         scene::base64Encode(std::vector<std::uint8_t>(svg.begin(), svg.end())) + "\" alt=\"" + htmlEscape(oneLine(alt)) +
         "\"></div>\n";
}

std::string htmlOf(const std::vector<DocBlock>& blocks,
                   const std::function<std::optional<std::string>(const std::string&, const std::string&)>& code) {
  std::string out, title;
  BlockHtmlOptions description;
  description.headingShift = kDescriptionShift;
  description.code = code;
  // The link is worked out from the name alone and matches the id that diagramBlocks gave the
  // heading.
  description.diagram = [](const std::string& name) { return std::optional<std::string>("#" + diagramAnchor(name)); };
  for (const DocBlock& b : blocks) {
    switch (b.kind) {
    case DocBlock::Heading: {
      const std::string tag = "h" + std::to_string(std::max(1, std::min(6, b.level)));
      const std::string id = b.anchor.empty() ? std::string() : " id=\"" + htmlEscape(b.anchor) + "\"";
      out += "<" + tag + id + ">" + htmlEscape(oneLine(b.text)) + "</" + tag + ">\n";
      // Kept raw for the next picture, because svgPictureHtml escapes it and escaping here would
      // do so twice.
      title = b.text;
      break;
    }
    case DocBlock::Paragraph:
      out += "<p>" + htmlEscape(b.text) + "</p>\n";
      break;
    case DocBlock::Table:
      out += "<table>\n";
      for (size_t r = 0; r < b.rows.size(); ++r) {
        const char* cell = r == 0 ? "th" : "td";
        out += "<tr>";
        for (const std::string& v : b.rows[r]) out += std::string("<") + cell + ">" + htmlEscape(v) + "</" + cell + ">";
        out += "</tr>\n";
      }
      out += "</table>\n";
      break;
    case DocBlock::Code:
      // The diagram's Mermaid code stands in markdown only: the page shows the diagram's picture.
      if (b.lang != "mermaid") out += "<pre><code>" + htmlEscape(b.text) + "</code></pre>\n";
      break;
    case DocBlock::Markdown: {
      // Points into the block itself and does not copy the tree, which can be large; b outlives
      // this case.
      const Json* tree = b.read.is_object() && b.read.contains("blocks") ? &b.read["blocks"] : nullptr;
      // A description that was not read shows as one paragraph of its text, as the pane shows it.
      const Json plain = Json::array({{{"t", "p"}, {"runs", Json::array({{{"v", b.text}}})}}});
      out += "<div class=\"description\">\n" + htmlOfBlocks(tree ? *tree : plain, description) + "</div>\n";
      break;
    }
    case DocBlock::Picture:
      out += svgPictureHtml(b.text, title);
      break;
    }
  }
  return out;
}

// The title is escaped here, but body is inserted as it stands and has to be finished HTML, such
// as the result of htmlOf.
std::string htmlPage(const std::string& title, const std::string& body) {
  return "<!DOCTYPE html>\n<html lang=\"ko\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + htmlEscape(oneLine(title)) +
         "</title>\n<style>\n"
         "body{font-family:\"Noto Sans CJK KR\",sans-serif;margin:2em auto;max-width:60em;padding:0 1em;color:#1d1d1f}\n"
         "table{border-collapse:collapse;margin:.5em 0 1.5em}\n"
         "th,td{border:1px solid #d0d0d5;padding:.25em .6em;text-align:left;vertical-align:top}\n"
         "th{background:#f2f2f5}\n"
         "pre{background:#f6f6f8;padding:.75em;overflow:auto}\n"
         ".picture img{max-width:100%;height:auto}\n"
         "blockquote{margin:.5em 0;padding:0 1em;border-left:3px solid #c8c8d0;color:#555}\n"
         "</style>\n</head>\n<body>\n" +
         body + "</body>\n</html>\n";
}

} // namespace kestrova
