/*
 * Checks and mends the texts of the model. One byte-level UTF-8 check serves both text tests,
 * which differ only in whether NUL passes; textsAllowed applies the stricter one to the strings
 * and keys of a JSON tree, and removeNul strips NULs from such a tree in place. Both tree walks
 * keep their own stack of pointers to values still to be visited.
 */
#include "TextRules.h"

#include <algorithm>
#include <string>
#include <vector>

namespace kestrova {

namespace {

bool utf8(std::string_view text, bool allowNul) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    const unsigned char c = p[i];
    if (c == 0 && !allowNul) return false;
    if (c < 0x80) {
      ++i;
      continue;
    }
    // The length of the sequence and the range its second byte must fall in (RFC 3629).
    size_t length;
    // Narrowing the second byte is enough to catch the bad forms: E0 80 80 would be an overlong
    // U+0000 and fails low = 0xA0, while ED A0 80 would be the surrogate U+D800 and fails high =
    // 0x9F. C0 and C1 could only start overlong forms, so no branch takes them.
    unsigned char low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) length = 2;
    else if (c == 0xE0) length = 3, low = 0xA0;
    else if (c == 0xED) length = 3, high = 0x9F; // no surrogates
    else if (c >= 0xE1 && c <= 0xEF) length = 3;
    else if (c == 0xF0) length = 4, low = 0x90;
    else if (c == 0xF4) length = 4, high = 0x8F; // nothing past U+10FFFF
    else if (c >= 0xF1 && c <= 0xF3) length = 4;
    else return false;
    // The length is tested first, so a sequence cut off at the end is refused before its missing
    // bytes are read.
    if (n - i < length || p[i + 1] < low || p[i + 1] > high) return false;
    for (size_t k = 2; k < length; ++k)
      if (p[i + k] < 0x80 || p[i + k] > 0xBF) return false;
    i += length;
  }
  return true;
}

} // namespace

bool wellFormedUtf8(std::string_view text) { return utf8(text, true); }

bool textAllowed(std::string_view text) { return utf8(text, false); }

bool textsAllowed(const Json& value) {
  // Iterative, so that no nesting can run the stack out.
  std::vector<const Json*> pending{&value};
  while (!pending.empty()) {
    const Json* v = pending.back();
    pending.pop_back();
    if (v->is_string()) {
      if (!textAllowed(v->get_ref<const std::string&>())) return false;
    } else if (v->is_object()) {
      for (auto it = v->begin(); it != v->end(); ++it) {
        if (!textAllowed(it.key())) return false;
        pending.push_back(&it.value());
      }
    } else if (v->is_array()) {
      for (const Json& item : *v) pending.push_back(&item);
    }
  }
  return true;
}

bool removeNul(Json& value) {
  bool removed = false;
  const auto mend = [&removed](std::string& text) {
    if (text.find('\0') == std::string::npos) return;
    text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
    removed = true;
  };
  // Iterative, like textsAllowed.
  std::vector<Json*> pending{&value};
  while (!pending.empty()) {
    Json* v = pending.back();
    pending.pop_back();
    if (v->is_string()) {
      mend(v->get_ref<std::string&>());
    } else if (v->is_object()) {
      bool keyed = false;
      // Looks for a NUL in the keys first, so that only objects that have one are rebuilt.
      for (auto it = v->begin(); it != v->end() && !keyed; ++it) keyed = it.key().find('\0') != std::string::npos;
      if (keyed) {
        // Keys cannot change in place: the object is built again, and of two keys that become one
        // the later stays.
        Json mended = Json::object();
        for (auto& item : v->items()) {
          std::string key = item.key();
          mend(key);
          mended[key] = std::move(item.value());
        }
        *v = std::move(mended);
      }
      // Pushed only after the rebuild: pointers to the old children would dangle once *v is
      // replaced.
      for (Json& item : *v) pending.push_back(&item);
    } else if (v->is_array()) {
      for (Json& item : *v) pending.push_back(&item);
    }
  }
  return removed;
}

} // namespace kestrova
