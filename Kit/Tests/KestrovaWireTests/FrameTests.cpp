/*
 * Checks that a frame, a JSON object whose "s" holds base64 of sealed JSON, opens only with the
 * key, channel, direction and sequence number it was sealed for. Those last three are bound in as
 * authenticated data, not read from the frame, so both ends must track them alike.
 */
#include "KestrovaWire/Frame.h"
#include "KestrovaWire/Base64.h"
#include "KestrovaWire/Cipher.h"
#include "KestrovaWire/Wire.h"

#include <gtest/gtest.h>

using namespace Wire;
using nlohmann::json;

namespace {
const std::string key(32, '\x07');
const std::string otherKey(32, '\x08');
} // namespace

TEST(Frame, AuthenticatedDataHasFourLinesWithoutTrailingFeed) {
  EXPECT_EQ(frameAad("live", "to", 0), "v1\nlive\nto\n0");
  EXPECT_EQ(frameAad("notice", "fro", 12), "v1\nnotice\nfro\n12");
}

TEST(Frame, OpensOnlyAtItsOwnPosition) {
  const json message = {{"t", "presence"}, {"selection", {"s1", "a/b"}}};
  const std::string frame = sealFrame(key, "live", toServer, 3, message);
  EXPECT_EQ(openFrame(key, "live", toServer, 3, frame), message);

  // Each case changes exactly one argument, so a refusal shows that this argument alone matters.
  struct Case {
    const char* what;
    std::string key;
    const char* channel;
    std::string_view direction;
    std::int64_t sequence;
  };
  const Case wrong[] = {
      {"sequence", key, "live", toServer, 4},      {"channel", key, "notice", toServer, 3},
      {"direction", key, "live", fromServer, 3},   {"key", otherKey, "live", toServer, 3},
  };
  for (const auto& c : wrong) EXPECT_FALSE(openFrame(c.key, c.channel, c.direction, c.sequence, frame)) << c.what;
}

TEST(Frame, RefusesUnreadableFrames) {
  // Both are sealed with the right key and position, so they decrypt and must be refused for their
  // content: an array, then broken JSON.
  const std::string arrayPlain = json{{"s", base64(seal(key, "[1,2]", frameAad("live", "fro", 0)))}}.dump();
  const std::string notJson = json{{"s", base64(seal(key, "{", frameAad("live", "fro", 0)))}}.dump();
  std::string flipped = sealFrame(key, "live", "fro", 0, json{{"t", "ping"}});
  // The swap always changes the character yet stays within the base64 alphabet.
  flipped[10] = flipped[10] == 'A' ? 'B' : 'A';
  for (const std::string& bad : {std::string("not json"), std::string("[]"), std::string(R"({"s":5})"),
                                 std::string(R"({"s":"***"})"), std::string(R"({"x":"AAAA"})"), arrayPlain, notJson,
                                 flipped}) {
    EXPECT_FALSE(openFrame(key, "live", "fro", 0, bad)) << bad;
  }
}

TEST(Frame, IgnoresOtherKeysOfTheFrame) {
  auto frame = json::parse(sealFrame(key, "notice", "fro", 1, json{{"t", "unread"}, {"unread", 2}}));
  // Added outside the sealed text, so authentication still succeeds and the message is unchanged.
  frame["extra"] = "ignored";
  EXPECT_EQ(openFrame(key, "notice", "fro", 1, frame.dump()), (json{{"t", "unread"}, {"unread", 2}}));
}
