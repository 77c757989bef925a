/*
 * Turns names and queries into folded code points and ranks names by how they contain the query's
 * terms. Both sides go through searchFold (decode, compose Hangul, lower-case), so matching is a
 * plain substring search. A term made of consonant jamo alone is also sought in a copy of the name
 * reduced to initial consonants. Callers fold the query once with searchTerms and pass the terms
 * to matchRank for each name.
 */
#include "SearchText.h"

namespace kestrova::browse {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Hangul syllable arithmetic (the Unicode standard's composition of conjoining jamo).
constexpr char32_t kSBase = 0xAC00, kLBase = 0x1100, kVBase = 0x1161, kTBase = 0x11A7;
// Syllables are numbered by initial, then vowel, then final, so each initial covers 21 * 28 = 588
// code points.
constexpr char32_t kLCount = 19, kVCount = 21, kTCount = 28, kNCount = kVCount * kTCount;
constexpr char32_t kSCount = kLCount * kNCount;

bool isSyllable(char32_t c) { return c >= kSBase && c < kSBase + kSCount; }

// Works on the last character written: 0x1100 followed by 0x1161 turns into 0xAC00, and a
// following 0x11A8 turns that into 0xAC01.
std::u32string composeHangul(const std::u32string& in) {
  std::u32string out;
  out.reserve(in.size());
  for (char32_t c : in) {
    if (!out.empty()) {
      const char32_t last = out.back();
      if (last >= kLBase && last < kLBase + kLCount && c >= kVBase && c < kVBase + kVCount) {
        out.back() = kSBase + ((last - kLBase) * kVCount + (c - kVBase)) * kTCount;
        continue;
      }
      // Only a syllable without a final, at a multiple of 28, can take one. kTBase itself lies
      // just before the first final, hence the strict comparison.
      if (isSyllable(last) && (last - kSBase) % kTCount == 0 && c > kTBase && c < kTBase + kTCount) {
        out.back() = last + (c - kTBase);
        continue;
      }
    }
    out.push_back(c);
  }
  return out;
}

char32_t lower(char32_t c) {
  // Must come first, since the result still needs the ASCII step: 0xFF21 becomes 0x41 here and 'a'
  // on the next line.
  if (c >= 0xFF01 && c <= 0xFF5E) c -= 0xFF01 - 0x21; // full-width ASCII
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 32 : c;
  // 0xD7 is the multiplication sign, which sits among the capitals.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  if (c >= 0x100 && c <= 0x17F) {
    if (c == 0x130) return U'i';
    if (c == 0x178) return 0xFF;
    // Capitals are even in most of this block, with the small letter next to them, but odd in
    // these two ranges: 0x100 gives 0x101 and 0x139 gives 0x13A.
    const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    // Small letters without a capital next to them. The even 0x138 would otherwise be turned into
    // 0x139.
    if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    if (oddUpper) return c % 2 == 1 ? c + 1 : c;
    return c % 2 == 0 ? c + 1 : c;
  }
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;
  if (c == 0x386) return 0x3AC;
  if (c >= 0x388 && c <= 0x38A) return c + 37;
  if (c == 0x38C) return 0x3CC;
  if (c == 0x38E || c == 0x38F) return c + 63;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  return c;
}

bool isSpace(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0xA0 || c == 0x3000; }

// Compatibility jamo of the nineteen initial consonants, in syllable order.
constexpr char32_t kInitials[kLCount] = {0x3131, 0x3132, 0x3134, 0x3137, 0x3138, 0x3139, 0x3141, 0x3142, 0x3143, 0x3145,
                                         0x3146, 0x3147, 0x3148, 0x3149, 0x314A, 0x314B, 0x314C, 0x314D, 0x314E};

// The range also holds clusters such as 0x3133 that start no syllable; a term with one of these
// can match only literally.
bool isConsonantJamo(char32_t c) { return c >= 0x3131 && c <= 0x314E; }

bool onlyConsonants(const std::u32string& term) {
  for (char32_t c : term)
    if (!isConsonantJamo(c)) return false;
  return !term.empty();
}

// Where `term` first occurs in the name, or npos; initial-consonant terms also look at the initials.
size_t findTerm(const std::u32string& name, const std::u32string& initials, const std::u32string& term) {
  // The literal text goes first. `initials` has one character for each one of the name, so a
  // position found in either means the same place.
  const size_t at = name.find(term);
  if (at != std::u32string::npos || initials.empty()) return at;
  return initials.find(term);
}

} // namespace

std::u32string decodeUtf8(const std::string& text) {
  std::u32string out;
  out.reserve(text.size());
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    const unsigned char b = s[i];
    // The lead byte gives the length; 0 marks a continuation byte or an invalid lead.
    size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > n) {
      // After an error only one byte is skipped, so reading resumes at the next valid character:
      // E2 82 41 gives two replacements and then "A".
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    bool ok = true;
    for (size_t k = 1; k < len; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      c = (c << 6) | (s[i + k] & 0x3F);
    }
    // The smallest code point allowed for each length. It rejects overlong forms such as C0 AF,
    // which would decode to 0x2F. Surrogates and values above 0x10FFFF are refused as well.
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (!ok || c < least[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    out.push_back(c);
    i += len;
  }
  return out;
}

std::string encodeUtf8(const std::u32string& text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

std::u32string searchFold(const std::string& text) {
  // Composing may shorten the text; lower then maps one character to one, so lengths and positions
  // stay as they are.
  std::u32string out = composeHangul(decodeUtf8(text));
  for (char32_t& c : out) c = lower(c);
  return out;
}

std::u32string initialConsonants(const std::u32string& folded) {
  std::u32string out = folded;
  for (char32_t& c : out)
    if (isSyllable(c)) c = kInitials[(c - kSBase) / kNCount];
  return out;
}

std::vector<std::u32string> searchTerms(const std::string& query) {
  std::vector<std::u32string> terms;
  std::u32string word;
  for (char32_t c : searchFold(query)) {
    if (isSpace(c)) {
      if (!word.empty()) terms.push_back(std::move(word));
      // A moved-from string has no guaranteed content, so it is emptied before the next word.
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  if (!word.empty()) terms.push_back(std::move(word));
  return terms;
}

int matchRank(const std::string& name, const std::vector<std::u32string>& terms) {
  return matchRank(searchFold(name), terms);
}

int matchRank(const std::u32string& folded, const std::vector<std::u32string>& terms) {
  if (terms.empty()) return -1;
  bool anyInitials = false;
  for (const std::u32string& t : terms) anyInitials = anyInitials || onlyConsonants(t);
  // Worked out once for the name, and only when some term needs it.
  const std::u32string initials = anyInitials ? initialConsonants(folded) : std::u32string();
  size_t firstAt = std::u32string::npos;
  for (size_t i = 0; i < terms.size(); ++i) {
    const size_t at = findTerm(folded, onlyConsonants(terms[i]) ? initials : std::u32string(), terms[i]);
    // One missing term rules the name out. Terms may otherwise occur in any order and may overlap.
    if (at == std::u32string::npos) return -1;
    if (i == 0) firstAt = at;
  }
  // Only a one-word query can reach 0; a query of two words ranks an identical name 1. Initials
  // count too, so "ㄱㄱ" ranks "고객" 0.
  if (terms.size() == 1 && firstAt == 0 && folded.size() == terms[0].size()) return 0;
  return firstAt == 0 ? 1 : 2;
}

std::string clipLine(const std::string& text, size_t maxChars) {
  // Cutting is done on code points, so no multi-byte character is split. The trimming also removes
  // the '\r' of a CRLF line end.
  std::u32string line = decodeUtf8(text.substr(0, text.find('\n')));
  size_t start = 0, end = line.size();
  while (start < end && isSpace(line[start])) ++start;
  while (end > start && isSpace(line[end - 1])) --end;
  line = line.substr(start, end - start);
  if (line.size() <= maxChars) return encodeUtf8(line);
  // The ellipsis comes on top of maxChars.
  return encodeUtf8(line.substr(0, maxChars)) + "…";
}

} // namespace kestrova::browse
