/*
 * Fills numbered placeholders in a text in one pass from left to right. Each brace pair is tried
 * first as a plain index, then as an index with word forms; if neither fits, the brace is copied
 * as text. For word forms, the argument's text is read back as a whole number, and the language's
 * rule for that number picks the form.
 */
#include "Plurals.h"

#include <optional>
#include <vector>

namespace kestrova {
namespace {

// The count's whole number, read past grouping marks (1,234 · 1.234 · 1 234); none for text that
// holds anything else, or a fraction.
std::optional<unsigned long long> wholeNumber(std::string_view text) {
  std::size_t at = 0;
  // The sign is skipped and not kept, so "-1" takes the same form as "1".
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) at = 1;
  unsigned long long value = 0;
  bool digit = false;
  for (; at < text.size(); ++at) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (c >= '0' && c <= '9') {
      // Tested before multiplying, so value stays at or below 10,000,000,000,000,009 and cannot
      // overflow.
      if (value > 1'000'000'000'000'000ULL) return std::nullopt;
      value = value * 10 + (c - '0');
      digit = true;
    } else if (c == ',' || c == '.' || c == ' ' || c == '\'') {
      // A grouping mark is followed by exactly three digits; anything else is a fraction.
      if (!digit || text.size() - at - 1 < 3) return std::nullopt;
      for (std::size_t k = 1; k <= 3; ++k)
        if (text[at + k] < '0' || text[at + k] > '9') return std::nullopt;
      // A fourth digit means this was no group: "1.234" reads as 1234, while "1.2345" and "1.5"
      // give none.
      if (at + 4 < text.size() && text[at + 4] >= '0' && text[at + 4] <= '9') return std::nullopt;
    } else if (c == 0xC2 && at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) == 0xA0) {
      ++at; // no-break space between groups
    } else if (c == 0xE2 && at + 2 < text.size() && static_cast<unsigned char>(text[at + 1]) == 0x80 &&
               static_cast<unsigned char>(text[at + 2]) == 0xAF) {
      at += 2; // narrow no-break space between groups
    } else {
      return std::nullopt;
    }
  }
  // Empty text or a lone sign holds no number.
  if (!digit) return std::nullopt;
  return value;
}

bool readIndex(const std::string& digits, std::size_t count, std::size_t& index) {
  // Nine digits at most, so n stays below 1,000,000,000 and fits a 32-bit size_t.
  if (digits.empty() || digits.size() > 9) return false;
  std::size_t n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<std::size_t>(c - '0');
  }
  // Set even when the index is out of range, so the caller must go by the result.
  index = n;
  return index < count;
}

bool takesOne(std::string_view lang, unsigned long long n) {
  if (lang == "ko" || lang == "ja" || lang == "zh-Hans" || lang == "zh-Hant" || lang == "vi") return false;
  // French and Portuguese count 0 with 1.
  if (lang == "fr" || lang == "pt-BR" || lang == "pt") return n <= 1;
  // Language codes are matched exactly; one not listed above follows this rule.
  return n == 1;
}

} // namespace

bool pluralPlaceholder(std::string_view inside, std::size_t& index, std::string_view& forms) {
  const std::size_t bar = inside.find('|');
  // The number before the bar has one to three digits, 0 to 999.
  if (bar == std::string_view::npos || bar == 0 || bar > 3) return false;
  std::size_t n = 0;
  for (std::size_t k = 0; k < bar; ++k) {
    if (inside[k] < '0' || inside[k] > '9') return false;
    n = n * 10 + static_cast<std::size_t>(inside[k] - '0');
  }
  // The index is not checked against the arguments here; fillIn does that.
  index = n;
  // A view into inside, valid only as long as the caller keeps that text.
  forms = inside.substr(bar + 1);
  return true;
}

std::string pluralForm(std::string_view lang, std::string_view count, std::string_view forms) {
  std::vector<std::string_view> each;
  std::size_t at = 0;
  // At least one part is added, even for empty forms, so each.size() - 1 below cannot wrap.
  while (true) {
    const std::size_t bar = forms.find('|', at);
    each.push_back(forms.substr(at, bar == std::string_view::npos ? std::string_view::npos : bar - at));
    if (bar == std::string_view::npos) break;
    at = bar + 1;
  }
  const auto n = wholeNumber(count);
  // In "en" with "file|files", "1" picks 0, "file"; "2" and "1.5" pick 1, "files". A lone form is
  // used for every count.
  const std::size_t pick = n && takesOne(lang, *n) ? 0 : 1;
  return std::string(each[pick < each.size() ? pick : each.size() - 1]);
}

std::string fillIn(std::string_view lang, const std::string& text, const std::vector<std::string>& args) {
  std::string filled;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find('{', at);
    if (open == std::string::npos) {
      filled += text.substr(at);
      break;
    }
    filled += text.substr(at, open - at);
    const std::size_t close = text.find('}', open);
    std::size_t index = 0;
    std::string_view forms;
    const std::string inside = close != std::string::npos ? text.substr(open + 1, close - open - 1) : std::string();
    if (close != std::string::npos && readIndex(inside, args.size(), index)) {
      // The argument goes straight to the output and is not scanned, so braces inside it stay as
      // they are.
      filled += args[index];
      at = close + 1;
    } else if (close != std::string::npos && pluralPlaceholder(inside, index, forms) && index < args.size()) {
      filled += pluralForm(lang, args[index], forms);
      at = close + 1;
    } else {
      // Only the brace is copied and the scan resumes right after it, so "{{0}" still has its
      // inner {0} filled.
      filled += '{';
      at = open + 1;
    }
  }
  return filled;
}

} // namespace kestrova
