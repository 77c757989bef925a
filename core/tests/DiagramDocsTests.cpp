// Descriptions of diagrams in the core: the edit that stores them refuses what is not one gzip
// member within the limits, whoever sends it; the reads answer the stored member; the line diff
// merges two texts and ends for any size.
#include "CoreError.h"
#include "DiagramDocs.h"
#include "Queries.h"
#include "SampleProject.h"
#include "SceneFile.h"
#include "SessionMember.h"
#include "Words.h"

#include <gtest/gtest.h>

using namespace kestrova;

namespace {

std::vector<std::uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }
// A stored (uncompressed) member whose trailer claims `claimed` bytes of text.
std::string member(const std::string& text, std::optional<std::uint32_t> claimed = std::nullopt) {
  auto gz = scene::gzipStored(bytesOf(text));
  // The last four bytes of a gzip member hold the length of the text, lowest byte first, so only
  // those are overwritten. A claim of 1 << 30 becomes 00 00 00 40 while the packed text itself
  // stays as it was.
  if (claimed)
    for (int i = 0; i < 4; ++i) gz[gz.size() - 4 + size_t(i)] = std::uint8_t(*claimed >> (8 * i));
  return scene::base64Encode(gz);
}

Json ask(const Session& session, const std::string& query, const Json& args) { return queries().at(query)(session, args); }

// The front of the ordered list is read without a check, so the model must hold at least one
// diagram.
std::string firstDiagram(const Model& m) { return text(*m.diagrams.ordered().front(), "id"); }

} // namespace

TEST(DiagramDocs, TheEditStoresReplacesAndRemovesADescription) {
  SessionMember member1(sampleProject());
  const std::string d = firstDiagram(member1.session.model());
  const std::string gz = member("# Orders\n");
  const Json set = member1.run("setDiagramDoc", {d, {{"$bytes", gz}}});
  EXPECT_EQ(set["label"], L("설명서 고치기"));
  EXPECT_EQ(ask(member1.session, "docs.gz", {d}), gz);
  EXPECT_EQ(ask(member1.session, "docs.list", Json::array()), Json::array({d}));
  // The same value again changes nothing.
  EXPECT_EQ(member1.run("setDiagramDoc", {d, {{"$bytes", gz}}}).value("label", std::string()), "");
  member1.run("setDiagramDoc", {d, nullptr});
  EXPECT_TRUE(ask(member1.session, "docs.gz", {d}).is_null());
  EXPECT_EQ(ask(member1.session, "docs.list", Json::array()), Json::array());
}

TEST(DiagramDocs, TheEditRefusesValuesThatAreNotOneMemberWithinTheLimits) {
  SessionMember member1(sampleProject());
  const std::string d = firstDiagram(member1.session.model());
  // The member helper stores text without compressing it, so 2 MiB of text gives a member of
  // slightly more than 2 MiB. A compressed run of one letter would shrink far below that and miss
  // the size limit.
  std::string big(2 * 1024 * 1024, 'x');
  const struct {
    const char* what;
    Json args;
  } cases[] = {
      {"an unknown diagram", {"nowhere", {{"$bytes", member("x")}}}},
      {"a string", {d, "# text"}},
      {"another key", {d, {{"$bytes", member("x")}, {"more", 1}}}},
      {"not base64", {d, {{"$bytes", "***"}}}},
      {"base64 that is not gzip", {d, {{"$bytes", scene::base64Encode(bytesOf("hello, this is not a gzip member"))}}}},
      {"2 MiB packed", {d, {{"$bytes", member(big)}}}},
      {"a trailer claiming 1 GiB", {d, {{"$bytes", member("x", 1u << 30)}}}},
  };
  // The session is shared by the cases, so the list is read after each refusal: a value that
  // slipped in would show at once under the name of its own case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(member1.run("setDiagramDoc", c.args), CoreError);
    EXPECT_EQ(ask(member1.session, "docs.list", Json::array()), Json::array());
  }
}

TEST(DiagramDocs, RowsFromOlderFilesAreAnsweredPacked) {
  Session session;
  session.model() = sampleProject();
  const std::string d = firstDiagram(session.model());
  // This row is put straight into the table with plain text in it, past the edit that takes packed
  // bytes, so the read has to do the packing.
  session.model().documents.put({{"id", d}, {"text", "# 도메인"}});
  const auto gz = scene::base64Decode(ask(session, "docs.gz", {d}).get<std::string>());
  ASSERT_TRUE(gz);
  EXPECT_EQ((*gz)[0], 0x1F);
  const std::string text = "# 도메인";
  // A gzip member ends in eight bytes, the checksum and the length. The text can be compared
  // directly in front of them only because the answer is a stored member, not a compressed one.
  EXPECT_EQ(std::string(gz->end() - 8 - long(text.size()), gz->end() - 8), text);
  // Nothing held for comparison: no answer.
  EXPECT_TRUE(ask(session, "docs.comparedGz", {d}).is_null());
}

TEST(DiagramDocs, TheLineDiffMergesTwoTexts) {
  const struct {
    const char* before;
    const char* after;
    std::vector<std::string> lines; // kind + line
  } cases[] = {
      {"", "", {}},
      {"", "a\nb", {"+a", "+b"}},
      {"a\nb\n", "", {"-a", "-b"}},
      {"a\nb\nc", "a\nB\nc", {"=a", "-b", "+B", "=c"}},
      {"a\nc", "a\nb\nc", {"=a", "+b", "=c"}},
      {"x\na\n\nc", "a\n\nc\ny", {"-x", "=a", "=", "=c", "+y"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.before) + " → " + c.after);
    std::vector<std::string> got;
    // Each result is flattened to its kind followed by the line, so an unchanged empty line reads
    // as "=" alone. A newline at the end opens no further line: "a\nb\n" gives two lines, not
    // three.
    for (const DiffLine& l : lineDiff(c.before, c.after)) got.push_back(std::string(1, l.kind) + l.line);
    EXPECT_EQ(got, c.lines);
  }
}

TEST(DiagramDocs, PastTheEditBoundTheMiddleReadsAsRemovedThenAdded) {
  std::string before = "head\n", after = "head\n";
  for (int i = 0; i < 50; ++i) before += "old" + std::to_string(i) + "\n", after += "new" + std::to_string(i) + "\n";
  before += "tail", after += "tail";
  // Turning one middle into the other takes 50 removals and 50 additions, far past the bound of
  // 10. The result is head at 0, removals at 1 to 50, additions at 51 to 100 and tail at 101,
  // which makes 102 lines.
  const auto lines = lineDiff(before, after, 10);
  ASSERT_EQ(lines.size(), 102u);
  EXPECT_EQ(lines.front().kind, '=');
  EXPECT_EQ(lines[1].kind, '-');
  EXPECT_EQ(lines[50].kind, '-');
  EXPECT_EQ(lines[51].kind, '+');
  EXPECT_EQ(lines.back().kind, '=');
  // Within the bound the same texts pair up line by line.
  const auto exact = lineDiff(before, after);
  // No old line equals a new one, so the default bound must also report 50 removals, wherever they
  // stand among the additions.
  EXPECT_EQ(std::count_if(exact.begin(), exact.end(), [](const DiffLine& l) { return l.kind == '-'; }), 50);
}
