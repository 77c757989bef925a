#pragma once
// HTML of a markdown block tree, as the script facade reads a description: paragraphs, headings,
// code, ordered and nested lists, quotes, tables and rules, with bold, italic, struck, code, links,
// diagram links and pictures in the runs. Every text is escaped; links and pictures keep only
// addresses that run no script.
#include "Json.h"

#include <functional>
#include <optional>
#include <string>

namespace kestrova {

struct BlockHtmlOptions {
  int headingShift = 0; // added to every heading's level (at most 6)
  // The HTML that stands for a code block instead of its text (a picture of it), or none.
  std::function<std::optional<std::string>(const std::string& lang, const std::string& code)> code;
  // The address a diagram link goes to, or none to leave the name as text.
  std::function<std::optional<std::string>(const std::string& name)> diagram;
};

std::string htmlOfBlocks(const Json& blocks, const BlockHtmlOptions& options);

// The address as written when it may be a link or a picture's source in a page: web and mail
// addresses, files, embedded raster or SVG pictures (for pictures), and addresses without a
// scheme; none otherwise.
std::optional<std::string> pageAddress(const std::string& url, bool picture);

} // namespace kestrova
