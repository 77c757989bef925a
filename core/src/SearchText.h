#pragma once
// Text rules of name search: names and queries are compared as folded code points, so that case,
// full-width letters and decomposed Hangul (as some files and input methods write it) do not matter,
// and a query of Hangul initial consonants alone ("ㄱㄱ") finds the syllables they start ("고객").
#include <string>
#include <vector>

namespace kestrova::browse {

std::u32string decodeUtf8(const std::string& text); // broken sequences become U+FFFD
std::string encodeUtf8(const std::u32string& text);

// Composes conjoining Hangul jamo into syllables, narrows full-width ASCII and lower-cases
// (ASCII, Latin-1, Latin Extended-A, Greek, Cyrillic).
std::u32string searchFold(const std::string& text);

// Each syllable replaced by its initial consonant (as a compatibility jamo); other characters kept.
std::u32string initialConsonants(const std::u32string& folded);

// The query's words, folded; spaces of any width separate them. Empty for a blank query.
std::vector<std::u32string> searchTerms(const std::string& query);

// How well `name` matches every term: 0 the name is exactly the query, 1 the name starts with the
// first term, 2 every term is somewhere in the name, -1 no match.
int matchRank(const std::string& name, const std::vector<std::u32string>& terms);
int matchRank(const std::u32string& foldedName, const std::vector<std::u32string>& terms);

// The first line of `text`, trimmed, cut to `maxChars` characters with "…" when longer.
std::string clipLine(const std::string& text, size_t maxChars);

} // namespace kestrova::browse
