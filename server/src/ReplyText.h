#pragma once
// An assistant reply as it grows, held in UTF-16 code units because that is how clients count
// what they already have (`have`) and where a resent tail starts (`replyFrom`).
#include <cstddef>
#include <string>
#include <string_view>

namespace server {

class ReplyText {
public:
  // Appends a piece of UTF-8 text (broken sequences become U+FFFD), unless the whole would pass
  // `limit` code units: then nothing is added and the answer is false.
  bool append(std::string_view utf8, std::size_t limit = std::size_t(-1));

  // Length in UTF-16 code units.
  std::size_t size() const { return units_.size(); }
  // Characters (code points) so far.
  std::size_t chars() const { return chars_; }

  // Where a reply to a client that has `have` units starts: `have`, or one unit earlier when
  // `have` falls between the two halves of a surrogate pair; never past the end.
  std::size_t startFor(std::size_t have) const;
  // The text from unit `from` on, as UTF-8; `from` must not split a surrogate pair.
  std::string utf8From(std::size_t from) const;

private:
  std::u16string units_;
  std::size_t chars_ = 0;
};

} // namespace server
