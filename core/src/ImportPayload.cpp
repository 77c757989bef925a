/*
 * Counts UTF-8 characters and reads lists from import JSON, refusing a misshapen value by its
 * path.
 */
#include "ImportPayload.h"

#include "Tx.h"
#include "Words.h"

namespace kestrova::payload {

std::size_t chars(const std::string& s) {
  std::size_t n = 0;
  // Continuation bytes (10xxxxxx) are skipped: a three-byte Hangul syllable counts once.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

void bad(const std::string& where) { refuse(L("가져올 내용의 형식이 잘못되었습니다: {0}", {where})); }

const Json& listAt(const Json& o, const char* key, const std::string& where) {
  // Static, because the caller receives a reference that must outlive this call.
  static const Json empty = Json::array();
  if (!o.contains(key)) return empty;
  if (!o[key].is_array()) bad(where + "." + key);
  return o[key];
}

} // namespace kestrova::payload
