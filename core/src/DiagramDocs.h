#pragma once
// Descriptions of diagrams: a documents record keyed by its diagram id keeps the markdown as the
// base64 text of one gzip member ("gz"). The core never inflates it: the application packs and
// unpacks, the core checks the framing and the sizes the member claims, and answers it as stored.
// Records of older files hold the plain text ("text") instead; they are answered packed.
#include "Model.h"

#include <optional>
#include <string>
#include <vector>

namespace kestrova {

// Most bytes of one packed description, and most text its trailer may claim.
inline constexpr std::size_t kMaxDocPacked = 1048576;
inline constexpr std::size_t kMaxDocText = 16u * 1024 * 1024;

// The packed description of a documents record, as base64 text; none for a record without one.
std::optional<std::string> docGz(const Json& record);

// Refuses (with a text for the user) base64 text that is not one gzip member within the limits.
void checkDocGz(const std::string& base64);

struct DiffLine {
  char kind; // '=' same, '+' only in the new text, '-' only in the old one
  std::string line;
};
// The lines of `before` and `after` merged in display order. Beyond `maxEdits` line edits the part
// between the common head and tail reads as removed, then added, so any size ends.
std::vector<DiffLine> lineDiff(const std::string& before, const std::string& after, int maxEdits = 2048);

} // namespace kestrova
