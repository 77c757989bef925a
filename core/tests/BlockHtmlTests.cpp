// Descriptions in exported documents: the block tree written as HTML (styles, links, pictures,
// lists, tables and quotes, nothing that runs script), and the markdown's headings set under the
// diagram's own.
#include "BlockHtml.h"
#include "DocExport.h"

#include <gtest/gtest.h>

using namespace kestrova;

// Each case pairs a block tree, given as JSON text, with the whole HTML expected from
// htmlOfBlocks, compared character for character. Line breaks between elements are therefore part
// of the contract: a table row moved to another line fails the test even though a browser would
// show the same page.
TEST(BlockHtml, BlocksAndRunsBecomeTheirElements) {
  BlockHtmlOptions options;
  // With a shift of 2, a level 1 heading comes out as h3. Level 5 would come to 7, which HTML does
  // not have, so the expected result is held at h6.
  options.headingShift = 2;
  // Turns a diagram's name into the address its link gets: a run with "d" set to "Orders" becomes
  // a link to "#d-Orders". The answer is optional, but this one has an address for every name it
  // is given.
  options.diagram = [](const std::string& name) { return std::optional<std::string>("#d-" + name); };
  const struct {
    const char* blocks;
    const char* html;
  } cases[] = {
      {R"([{"t":"p","runs":[{"v":"a "},{"v":"b","b":true},{"v":"i","i":true},{"v":"s","s":true},{"v":"c<","c":true}]}])",
       "<p>a <strong>b</strong><em>i</em><del>s</del><code>c&lt;</code></p>\n"},
      {R"([{"t":"p","runs":[{"v":"x","b":true,"i":true,"a":"https://e.com/?a=1&b=2"}]}])",
       "<p><a href=\"https://e.com/?a=1&amp;b=2\"><strong><em>x</em></strong></a></p>\n"},
      {R"([{"t":"p","runs":[{"v":"line\nnext"}]}])", "<p>line<br>\nnext</p>\n"},
      {R"([{"t":"h","level":1,"runs":[{"v":"T"}]},{"t":"h","level":5,"runs":[{"v":"U"}]}])", "<h3>T</h3>\n<h6>U</h6>\n"},
      {R"([{"t":"list","ordered":true,"start":3,"items":[[{"t":"p","runs":[{"v":"one"}]},
           {"t":"list","ordered":false,"items":[[{"t":"p","runs":[{"v":"inner"}]}]]}],[]]}])",
       "<ol start=\"3\">\n<li>one\n<ul>\n<li>inner</li>\n</ul>\n</li>\n<li></li>\n</ol>\n"},
      {R"([{"t":"list","ordered":true,"start":1,"items":[[{"t":"p","runs":[{"v":"a"}]}]]}])", "<ol>\n<li>a</li>\n</ol>\n"},
      {R"([{"t":"quote","blocks":[{"t":"p","runs":[{"v":"said"}]},{"t":"quote","blocks":[{"t":"hr"}]}]}])",
       "<blockquote>\n<p>said</p>\n<blockquote>\n<hr>\n</blockquote>\n</blockquote>\n"},
      {R"([{"t":"table","align":["r","c",""],"head":[[{"v":"A"}],[{"v":"B"}],[{"v":"C"}]],"rows":[[[{"v":"1"}],[{"v":"2","b":true}]]]}])",
       "<table>\n<thead><tr><th style=\"text-align:right\">A</th><th style=\"text-align:center\">B</th><th>C</th></tr></thead>\n"
       "<tbody>\n<tr><td style=\"text-align:right\">1</td><td style=\"text-align:center\"><strong>2</strong></td></tr>\n</tbody>\n</table>\n"},
      {R"([{"t":"code","lang":"sql","text":"select a<b","tokens":[0,6,1]}])",
       "<pre><code class=\"language-sql\">select a&lt;b</code></pre>\n"},
      // Pictures, alone and inside a link; a diagram link goes to the diagram's place.
      {R"([{"t":"p","runs":[{"v":"flow \"1\"","img":"https://e.com/f.png","a":"https://e.com/f.png"},
           {"v":"in","img":"data:image/png;base64,AAAA","a":"http://y"},{"v":"Orders","d":"Orders"}]}])",
       "<p><img src=\"https://e.com/f.png\" alt=\"flow &quot;1&quot;\"><a href=\"http://y\"><img src=\"data:image/png;base64,AAAA\" "
       "alt=\"in\"></a><a href=\"#d-Orders\">Orders</a></p>\n"},
      // Addresses that run script are neither links nor pictures; the text stays.
      {R"j([{"t":"p","runs":[{"v":"j","a":"java\tscript:alert(1)"},{"v":"h","img":"data:text/html,<b>","a":"data:text/html,<b>"},
           {"v":"v","a":"VBScript:x"},{"v":"m","a":"mailto:a@b.c"}]}])j",
       "<p>jhv<a href=\"mailto:a@b.c\">m</a></p>\n"},
      // Kinds it does not know, and shapes it does not expect, are left out.
      {R"([{"t":"image"},{"t":"p","runs":"x"},{"t":"list","items":"y"},3])", "<p></p>\n<ul>\n</ul>\n"},
  };
  for (const auto& c : cases) {
    // Puts the block tree into the failure message, since the cases share one assertion.
    SCOPED_TRACE(c.blocks);
    EXPECT_EQ(htmlOfBlocks(Json::parse(c.blocks), options), c.html);
  }
}

// The same address can be good for one use and refused for the other: mailto passes as a link but
// not as a picture, and data:image/png the reverse. White space at the ends is cut off while a
// space inside stays. A line break inside "java\nscript:" does not hide the scheme, and
// "image/pngx" shows that a picture type has to match in full, not just at its start.
TEST(BlockHtml, PageAddresses) {
  const struct {
    const char* url;
    bool picture;
    const char* written; // nullptr: none
  } cases[] = {
      {" https://e.com/a b\t\n", false, "https://e.com/a b"}, {"HTTP://E.COM", false, "HTTP://E.COM"},
      {"pics/a.png", true, "pics/a.png"},              {"#top", false, "#top"},
      {"file:///tmp/a.png", true, "file:///tmp/a.png"}, {"mailto:a@b.c", false, "mailto:a@b.c"},
      {"mailto:a@b.c", true, nullptr},                  {"javascript:alert(1)", false, nullptr},
      {" java\nscript:x", true, nullptr},               {"data:image/png;base64,AA", true, "data:image/png;base64,AA"},
      {"data:image/svg+xml,<svg/>", true, "data:image/svg+xml,<svg/>"},
      {"data:image/png;base64,AA", false, nullptr},     {"data:text/html,x", true, nullptr},
      {"data:image/pngx,AA", true, nullptr},            {"", true, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    const auto got = pageAddress(c.url, c.picture);
    // An expected address is compared as an optional, so an empty answer fails here instead of
    // being read as a string.
    if (c.written) EXPECT_EQ(got, std::optional<std::string>(c.written));
    else EXPECT_FALSE(got);
  }
}

// shiftedHeadings gets the markdown and a separate list saying where its headings are. It rewrites
// just the lines that list names, so "# T" with an empty list comes back untouched.
TEST(BlockHtml, HeadingsOfADescriptionGoUnderTheDiagramsOwn) {
  const struct {
    const char* text;
    const char* headings;
    const char* shifted;
  } cases[] = {
      {"# A\n\nbody\n## B ##\n", "[[0,1,1],[3,4,2]]", "### A\n\nbody\n#### B ##\n"},
      {"  # A\ntext", "[[0,1,1]]", "### A\ntext"},
      {"Title\nmore\n===\n\nx", "[[0,3,1]]", "### Title more\n\nx"},
      {"Sub\r\n---\r\nx", "[[0,2,2]]", "#### Sub\nx"},
      {"##### Deep\n", "[[0,1,5]]", "###### Deep\n"},
      {"# T\n", "[]", "# T\n"},
      // Marks that are no heading (code, quotes), and lines the reading does not name, stay.
      {"```\n# not\n```\n> # q\n", "[]", "```\n# not\n```\n> # q\n"},
      {"# A\n", "[[5,6,1],[0,0,1],\"x\",[0,1]]", "# A\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The last case feeds in entries that cannot be used: a line past the end of the text, an
    // empty span, a string and a list that is too short. The text has to come back as it was.
    EXPECT_EQ(shiftedHeadings(c.text, Json::parse(c.headings), kDescriptionShift), c.shifted);
  }
}
