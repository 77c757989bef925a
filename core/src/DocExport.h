#pragma once
// Documents of the model for people to read: what each diagram holds (tables with their columns,
// relationships, views, classes, REST resources, other elements) with the diagram's own
// description, written as markdown or as one self-contained HTML page. The content is built
// once as neutral blocks and then written in either format.
#include "Model.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

struct DocBlock {
  enum Kind { Heading, Paragraph, Table, Code, Markdown, Picture };
  Kind kind = Paragraph;
  int level = 0;                              // headings: 1 to 4
  std::string text;                           // heading, paragraph, code or markdown source; a picture's SVG
  std::vector<std::vector<std::string>> rows; // tables: the first row is the header
  std::string lang = "sql";                   // code: its language; "mermaid" code is markdown's only
  Json read;                                  // markdown: {"blocks", "headings"} as the script facade reads it
  std::string anchor;                         // headings: the page's anchor for links to it
};

// A diagram's description as written, and as the script facade reads it: {"blocks": the block
// tree, "headings": [[first line, line after, level], ...] of its headings outside lists and
// quotes}; null when it was not read.
struct Description {
  std::string text;
  Json read;
};

// The title block of a document: its title and the time of export (ms since 1970, UTC).
std::vector<DocBlock> documentHead(const std::string& title, double timeMs, const std::vector<std::string>& contents);
// One diagram (a record of Session::diagrams(): id, name, type, path) with its description and,
// for documents that show pictures, its drawing as SVG.
std::vector<DocBlock> diagramBlocks(const Model& model, const Json& diagram, const Description& description,
                                    const std::string& pictureSvg = {});
// The page anchor of a diagram's heading, from its name.
std::string diagramAnchor(const std::string& name);

// Under a diagram's own heading, a description's headings start this many levels lower.
constexpr int kDescriptionShift = 2;

std::string markdownOf(const std::vector<DocBlock>& blocks);
// The blocks of an HTML body; `htmlPage` wraps a body into a complete page. `code` may draw a
// description's code block as a picture (see BlockHtmlOptions).
std::string htmlOf(const std::vector<DocBlock>& blocks,
                   const std::function<std::optional<std::string>(const std::string&, const std::string&)>& code = {});
std::string htmlPage(const std::string& title, const std::string& body);
// An <img> of an SVG drawing, embedded in the page.
std::string svgPictureHtml(const std::string& svg, const std::string& alt);

// Text made safe for HTML and XML element content and attribute values; control characters
// other than tab and line breaks are left out.
std::string htmlEscape(const std::string& text);
// The markdown text with the given headings set `by` levels lower (at most 6); setext headings
// become ATX headings.
std::string shiftedHeadings(const std::string& markdown, const Json& headings, int by);

// "2025-03-04 05:06 UTC" for a time in ms since 1970.
std::string utcText(double timeMs);

} // namespace kestrova
