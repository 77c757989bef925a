#pragma once
// Documents of the model for people to read: what each diagram holds (tables with their columns,
// relationships, views, classes, REST resources, other elements) with the diagram's own
// description, written as markdown or as one self-contained HTML page. The content is built
// once as neutral blocks and then written in either format.
#include "Model.h"

#include <string>
#include <vector>

namespace kestrova {

struct DocBlock {
  enum Kind { Heading, Paragraph, Table, Code, Markdown };
  Kind kind = Paragraph;
  int level = 0;                              // headings: 1 to 4
  std::string text;                           // heading, paragraph, code or markdown source
  std::vector<std::vector<std::string>> rows; // tables: the first row is the header
  std::string lang = "sql";                   // code: its language; "mermaid" code is markdown's only
};

// The title block of a document: its title and the time of export (ms since 1970, UTC).
std::vector<DocBlock> documentHead(const std::string& title, double timeMs, const std::vector<std::string>& contents);
// One diagram (a record of Session::diagrams(): id, name, type, path) with its description.
std::vector<DocBlock> diagramBlocks(const Model& model, const Json& diagram, const std::string& description);

std::string markdownOf(const std::vector<DocBlock>& blocks);
// The blocks of an HTML body; `htmlPage` wraps a body into a complete page.
std::string htmlOf(const std::vector<DocBlock>& blocks);
std::string htmlPage(const std::string& title, const std::string& body);

// Text made safe for HTML and XML element content and attribute values; control characters
// other than tab and line breaks are left out.
std::string htmlEscape(const std::string& text);
// A small markdown subset (headings, lists, fenced code, paragraphs) as escaped HTML.
std::string markdownToHtml(const std::string& markdown);

// "2025-03-04 05:06 UTC" for a time in ms since 1970.
std::string utcText(double timeMs);

} // namespace kestrova
