// The palette of each kind of diagram with its icon scenes, and pictures handed out as gzip data.
#include "CoreApi.h"
#include "CoreError.h"
#include "ModelBuilder.h"
#include "SampleProject.h"
#include "SceneFile.h"
#include "SceneTestSupport.h"
#include "SceneTools.h"

#include <gtest/gtest.h>

using namespace kestrova;

namespace {

// Answers the first match in the order of the rows, and an empty id when no diagram has the type.
std::string diagramOfType(const Model& m, const std::string& type) {
  for (const auto& [id, d] : m.diagrams.rows())
    if (text(d, "type") == type) return id;
  return {};
}

// Reads the stored blocks of one gzip member (as the core writes them) back into bytes; none
// when its framing or its CRC is wrong.
std::optional<std::vector<std::uint8_t>> unpackStored(const std::vector<std::uint8_t>& gz) {
  // Eighteen bytes are the least a member can have: a header of ten and a trailer of eight. The
  // first two bytes mark gzip, the third names deflate.
  if (gz.size() < 18 || gz[0] != 0x1F || gz[1] != 0x8B || gz[2] != 8) return std::nullopt;
  std::vector<std::uint8_t> out;
  // The blocks begin at byte ten, which holds for a header without optional fields such as a file
  // name.
  size_t at = 10;
  while (true) {
    // Five bytes introduce a stored block: one with the last-block flag in its lowest bit, then
    // the length and its complement, two bytes each with the low byte first.
    if (at + 5 > gz.size()) return std::nullopt;
    const bool last = gz[at] & 1;
    const size_t n = gz[at + 1] | (gz[at + 2] << 8);
    // The second number must be the first with its 16 bits flipped: a block of 13 bytes has 0x000D
    // and then 0xFFF2.
    if ((gz[at + 3] | (gz[at + 4] << 8)) != (~n & 0xFFFF)) return std::nullopt;
    at += 5;
    out.insert(out.end(), gz.begin() + static_cast<long>(at), gz.begin() + static_cast<long>(at + n));
    at += n;
    if (last) break;
  }
  // The trailer starts with the CRC, low byte first. The top byte is widened to unsigned before
  // the shift, since 128 or more moved up 24 places does not fit a signed int.
  const std::uint32_t crc = gz[at] | (gz[at + 1] << 8) | (gz[at + 2] << 16) | (static_cast<std::uint32_t>(gz[at + 3]) << 24);
  if (crc != scene::crc32(out)) return std::nullopt;
  return out;
}

} // namespace

// Checks the order of the tools at both ends of the palette and the total, so the tools between
// are pinned by their number and by the rules in the loop, not by id.
TEST(ScenePalette, EachKindOfDiagramOffersItsToolsWithIconScenes) {
  const Model m = sampleProject();
  struct Case {
    const char* type;
    std::vector<std::string> ids; // the first tools, in order
    size_t count;
  };
  // Every kind starts with the selection pointer and ends with the note, five drawing tools and
  // the two picture tools.
  const std::vector<Case> cases = {
      {"ERDiagram", {"cursor", "table", "view", "one-many", "one-one", "many-one", "many-many", "sequence", "procedures"}, 25},
      {"ClassDiagram", {"cursor", "class", "interface", "enumeration", "package", "association"}, 19},
      {"C4modelSystemContextDiagram", {"cursor", "person", "external-person", "system", "external-system"}, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const Json tools = scene::paletteTools(m, diagramOfType(m, c.type));
    // Stops here on a wrong count, because the ranges taken from both ends of the ids below need
    // that many entries.
    ASSERT_EQ(tools.size(), c.count);
    std::vector<std::string> ids;
    for (const Json& t : tools) {
      ASSERT_TRUE(t.contains("id"));
      ids.push_back(t["id"]);
      for (const char* key : {"label", "vp", "group"}) EXPECT_TRUE(t[key].is_string()) << key;
      EXPECT_TRUE(t["group"] == "diagram" || t["group"] == "common" || t["group"] == "draw");
      // Only the pointer comes without a mode (the application reads it as "pick").
      if (t["id"] == "cursor") EXPECT_FALSE(t.contains("mode"));
      else EXPECT_TRUE(t["mode"] == "place" || t["mode"] == "connect") << t["id"];
      ASSERT_TRUE(t["icon"].is_object());
      // An icon is a scene document of its own and must pass the same strict reader as a diagram's
      // scene.
      const auto found = scenetest::problems(t["icon"]);
      // The message after the check is evaluated only when the check fails, so front() is not
      // called on an empty list.
      EXPECT_TRUE(found.empty()) << t["vp"] << ": " << found.front();
      EXPECT_FALSE(t["icon"]["items"].empty()) << t["vp"];
    }
    EXPECT_EQ(std::vector<std::string>(ids.begin(), ids.begin() + static_cast<long>(c.ids.size())), c.ids);
    EXPECT_EQ(std::vector<std::string>(ids.end() - 8, ids.end()),
              (std::vector<std::string>{"note", "draw-rect", "draw-ellipse", "draw-line", "pencil", "draw-text", "image", "screen-capture"}));
  }
  const Json er = scene::paletteTools(m, diagramOfType(m, "ERDiagram"));
  EXPECT_EQ(er[1]["edit"], "name");
  // Position 17 is the note: 25 tools less the eight that close every palette.
  EXPECT_EQ(er[17]["edit"], "text");
  EXPECT_FALSE(er[3].contains("edit"));
  // The pointer makes nothing and has no hint.
  const std::string diagram = diagramOfType(m, "ERDiagram");
  EXPECT_TRUE(scene::toolHint(m, diagram, "cursor", std::nullopt).is_null());
  EXPECT_TRUE(scene::createRequest(m, diagram, {{"kind", "cursor"}, {"at", {10, 10}}}).is_null());
  // An unknown diagram is an error, not an empty palette.
  EXPECT_THROW(scene::paletteTools(m, "missing"), CoreError);
}

TEST(ScenePalette, APictureIsHandedOutAsGzipData) {
  ModelBuilder b("pictures");
  b.model("m");
  const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 1, 2, 3, 255};
  // More than the 65535 bytes one stored block can hold, so this picture needs at least two blocks
  // and takes unpackStored round its loop again.
  std::vector<std::uint8_t> large(70000);
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<std::uint8_t>(i * 7);
  const std::vector<std::uint8_t> packed = scene::gzipStored(png);
  b.built().pictures.put({{"id", "raw"}, {"data", scene::base64Encode(png)}});
  b.built().pictures.put({{"id", "large"}, {"data", scene::base64Encode(large)}});
  // Data that is gzip already must be handed out without a second wrapping; otherwise one
  // unpacking would give the packed bytes and not the picture.
  b.built().pictures.put({{"id", "packed"}, {"data", scene::base64Encode(packed)}});
  b.built().pictures.put({{"id", "broken"}, {"data", "not base64 at all!"}});

  for (const auto& [key, bytes] : {std::pair{"raw", png}, std::pair{"large", large}, std::pair{"packed", png}}) {
    SCOPED_TRACE(key);
    const auto gz = scene::pictureGzip(b.built(), key);
    ASSERT_TRUE(gz);
    EXPECT_EQ(unpackStored(*gz), bytes);
  }
  EXPECT_FALSE(scene::pictureGzip(b.built(), "broken"));
  EXPECT_FALSE(scene::pictureGzip(b.built(), "missing"));
  // No bytes still make a complete member. The answer must be an empty vector, which differs from
  // the missing value that a framing error gives.
  EXPECT_EQ(unpackStored(scene::gzipStored({})), std::vector<std::uint8_t>());

  // Through the query: base64 text of the gzip data, or null.
  CoreApi api;
  api.session().model() = b.built();
  // The answer is JSON text holding a string, so it is parsed before the base64 is decoded.
  // Comparing whole members also requires the gzip header to be the same on every call.
  EXPECT_EQ(scene::base64Decode(Json::parse(api.call("file", R"(["raw"])")).get<std::string>()), scene::gzipStored(png));
  EXPECT_EQ(api.call("file", R"(["missing"])"), "null");
}

TEST(ScenePalette, Base64RoundTrips) {
  // The lengths cover all three remainders of a division by three, and so endings with no, one and
  // two padding signs.
  for (size_t n : {0, 1, 2, 3, 4, 5, 255}) {
    std::vector<std::uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(255 - i);
    EXPECT_EQ(scene::base64Decode(scene::base64Encode(bytes)), bytes) << n;
  }
  // Two bytes are 16 bits: groups of 19, 22 and, filled up with two zero bits, 4, which are T, W
  // and E. One sign pads the group to four.
  EXPECT_EQ(scene::base64Encode({'M', 'a'}), "TWE=");
  // Padding may not stand before further data.
  EXPECT_FALSE(scene::base64Decode("TW=E"));
}
