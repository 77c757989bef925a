/*
 * Turns UTF-8 text into code points, so that one index is one character, and rewrites two-form
 * particles by the sound that comes before them. The scan copies characters to an output and, at
 * each particle, judges the ending of that output so far. Hangul syllables, digits and Latin words
 * each have their own rule for the ending. The result is encoded again only when a particle was
 * replaced.
 */
#include "Particles.h"

#include <cctype>
#include <cstdint>
#include <vector>

namespace kestrova {
namespace {

std::u32string decode(const std::string& s) {
  std::u32string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits tell how many bytes follow; -1 marks a byte that cannot start a
    // character.
    const int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0 || i + size_t(extra) >= s.size() + (extra == 0 ? 1 : 0)) { // broken or cut short
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // The lead byte gives the top bits and each following byte six more. For EA B0 80: 0xA, then
    // 0x2B0, then 0xAC00, which is 가.
    char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k <= extra; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + size_t(k)]) & 0x3F);
    out.push_back(c);
    i += size_t(extra) + 1;
  }
  return out;
}

void encode(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// Characters skipped when looking back for the word, so that in 「이름」을(를) the syllable 름 decides.
bool closing(char32_t c) {
  switch (c) {
  case U' ': case U'\t': case U'"': case U'\'': case U')': case U']': case U'}': case U'>': case U'`':
  case U'」': case U'』': case U'》': case U'〉': case U'”': case U'’': case U'）':
    return true;
  default: return false;
  }
}

bool latin(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }

Ending hangul(char32_t c) {
  // Syllables start at U+AC00 in runs of 28, one for each final consonant or none. 글 is U+AE00:
  // the offset 512 leaves 8, which is ㄹ. The caller must have checked the range.
  const int last = int(c - 0xAC00) % 28; // the final consonant's place, 0 for none
  return last == 0 ? Ending::vowel : last == 8 ? Ending::rieul : Ending::consonant;
}

// A digit as read at the end of a number: 일, 이, 삼, …; a final 0 ends in 영, 십, 백, 천 or 만.
Ending digit(char32_t c) {
  switch (c) {
  case U'1': case U'7': case U'8': return Ending::rieul;
  case U'0': case U'3': case U'6': return Ending::consonant;
  default: return Ending::vowel;
  }
}

// A Latin word as Korean reads it: short capitals letter by letter (SQL 에스큐엘, ID 아이디),
// other words by their sound, where only a final l, m, n or ng is heard as a final consonant
// (table 테이블, column 컬럼, name 네임, string 스트링; user 유저, order 오더).
Ending word(const std::u32string& w) {
  // Length decides too: "SQL" is read by its last letter, while "TABLE" is too long and goes by
  // its sound as "table". The word must not be empty, since back() is used below; endingBefore
  // passes at least one letter.
  bool capitals = w.size() <= 3;
  for (char32_t c : w)
    if (c < U'A' || c > U'Z') capitals = false;
  if (capitals) {
    switch (w.back()) {
    case U'L': case U'R': return Ending::rieul;
    case U'M': case U'N': return Ending::consonant;
    default: return Ending::vowel;
    }
  }
  std::string low;
  for (char32_t c : w) low += char(std::tolower(int(c)));
  const auto ends = [&low](const char* tail) {
    const std::string t(tail);
    return low.size() >= t.size() && low.compare(low.size() - t.size(), t.size(), t) == 0;
  };
  if (ends("l") || ends("le")) return Ending::rieul;
  if (ends("m") || ends("n") || ends("ng") || ends("me") || ends("ne")) return Ending::consonant;
  return Ending::vowel;
}

Ending endingBefore(const std::u32string& s, size_t end) {
  size_t i = end;
  while (i > 0 && closing(s[i - 1])) --i;
  if (i == 0) return Ending::unknown;
  const char32_t c = s[i - 1];
  if (c >= 0xAC00 && c <= 0xD7A3) return hangul(c);
  if (c >= U'0' && c <= U'9') return digit(c);
  if (!latin(c)) return Ending::unknown;
  // The whole run of letters is needed, as its length and its tail both count. In "테이블name" the
  // run is "name".
  size_t start = i - 1;
  while (start > 0 && latin(s[start - 1])) --start;
  return word(s.substr(start, i - start));
}

// One particle as written and its two replacements.
struct Pair {
  std::u32string written, afterConsonant, afterVowel;
  bool rieulAsVowel; // (으)로: a final ㄹ takes the vowel's form
};

const std::vector<Pair>& pairs() {
  static const std::vector<Pair> all{
      {U"이(가)", U"이", U"가", false}, {U"가(이)", U"이", U"가", false}, {U"을(를)", U"을", U"를", false},
      {U"를(을)", U"을", U"를", false}, {U"은(는)", U"은", U"는", false}, {U"는(은)", U"은", U"는", false},
      {U"과(와)", U"과", U"와", false}, {U"와(과)", U"과", U"와", false}, {U"(으)로", U"으로", U"로", true},
  };
  return all;
}

} // namespace

Ending endingOf(const std::string& text) {
  const std::u32string s = decode(text);
  return endingBefore(s, s.size());
}

std::string withParticles(const std::string& text) {
  // Each written form in pairs() contains a ')', so text without one cannot change.
  if (text.find(')') == std::string::npos) return text;
  const std::u32string s = decode(text);
  std::u32string out;
  out.reserve(s.size());
  bool changed = false;
  for (size_t i = 0; i < s.size();) {
    const Pair* found = nullptr;
    // A cheap test before the table is searched: '(' is the first character of "(으)로" and the
    // second of the other forms.
    if (s[i] == U'(' || (i + 1 < s.size() && s[i + 1] == U'('))
      for (const Pair& p : pairs())
        if (s.compare(i, p.written.size(), p.written) == 0) {
          found = &p;
          break;
        }
    const Ending ending = found ? endingBefore(out, out.size()) : Ending::unknown;
    if (!found) {
      out.push_back(s[i]);
      ++i;
      continue;
    }
    // The written form is copied whole and stepped over, so the scan does not start again inside
    // it.
    if (ending == Ending::unknown) {
      out += found->written;
      i += found->written.size();
      continue;
    }
    // After 테이블, "(으)로" becomes "로" but "을(를)" becomes "을": ㄹ counts as a vowel for the first pair
    // only.
    const bool vowelForm = ending == Ending::vowel || (ending == Ending::rieul && found->rieulAsVowel);
    out += vowelForm ? found->afterVowel : found->afterConsonant;
    i += found->written.size();
    changed = true;
  }
  // Returning the original also keeps malformed bytes as they were; encoding would write U+FFFD in
  // their place.
  if (!changed) return text;
  std::string encoded;
  encoded.reserve(text.size());
  for (char32_t c : out) encode(c, encoded);
  return encoded;
}

} // namespace kestrova
