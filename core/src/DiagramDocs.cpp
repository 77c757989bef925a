/*
 * Reads and checks stored diagram descriptions and compares two texts line by line. docGz answers
 * a record in packed form, and checkDocGz judges packed text by its size, header and trailer
 * alone. lineDiff sets the common head and tail aside, searches the middle for a shortest edit
 * path, and walks that path backwards to list the lines.
 */
#include "DiagramDocs.h"

#include "SceneFile.h"
#include "Tx.h"
#include "Words.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace kestrova {

// A string in "gz" wins over "text". An empty "text" still gives a packed description, not none.
std::optional<std::string> docGz(const Json& record) {
  if (const auto it = record.find("gz"); it != record.end() && it->is_string()) return it->get<std::string>();
  if (const auto it = record.find("text"); it != record.end() && it->is_string()) {
    const std::string& text = it->get_ref<const std::string&>();
    return scene::base64Encode(scene::gzipStored(std::vector<std::uint8_t>(text.begin(), text.end())));
  }
  return std::nullopt;
}

void checkDocGz(const std::string& base64) {
  // Four base64 digits per three bytes: a longer text cannot hold a member within the limit.
  if (base64.size() > (kMaxDocPacked + 2) / 3 * 4) refuse(L("설명서가 너무 큽니다 — 압축해서 1 MB 까지입니다."));
  const auto bytes = scene::base64Decode(base64);
  if (!bytes || bytes->size() < 18 || (*bytes)[0] != 0x1F || (*bytes)[1] != 0x8B || (*bytes)[2] != 8 || ((*bytes)[3] & 0xE0))
    refuse(L("설명서 데이터가 gzip 으로 묶인 글이 아닙니다"));
  // The length test above lets up to 1398104 digits through, which can decode to 1048578 bytes,
  // two over the limit, so the exact size is checked here.
  if (bytes->size() > kMaxDocPacked) refuse(L("설명서가 너무 큽니다 — 압축해서 1 MB 까지입니다."));
  // The last four bytes of a gzip member give the unpacked size, lowest byte first. The minimum of
  // 18 bytes above, ten of header and eight of trailer, keeps this read inside the data.
  const std::uint8_t* t = bytes->data() + bytes->size() - 4;
  const std::uint32_t claimed = std::uint32_t(t[0]) | std::uint32_t(t[1]) << 8 | std::uint32_t(t[2]) << 16 | std::uint32_t(t[3]) << 24;
  if (claimed > kMaxDocText) refuse(L("설명서가 너무 큽니다 — 풀면 16 MB 를 넘습니다."));
}

namespace {

// A final line break opens no further line, so "a" and "a\n" both give one line and compare as
// equal.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

} // namespace

std::vector<DiffLine> lineDiff(const std::string& before, const std::string& after, int maxEdits) {
  const std::vector<std::string> a = linesOf(before), b = linesOf(after);
  size_t head = 0;
  while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
  // The tail stops where the head ended, so no line counts twice: for a, a against a, the head
  // takes one line, the tail none, and one removal is left.
  size_t tail = 0;
  while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) ++tail;
  const int n = int(a.size() - head - tail), m = int(b.size() - head - tail);
  const auto A = [&](int i) -> const std::string& { return a[head + size_t(i)]; };
  const auto B = [&](int j) -> const std::string& { return b[head + size_t(j)]; };
  // Lines compared by number: each distinct line of the middle part gets one.
  std::vector<int> ia(static_cast<size_t>(n)), ib(static_cast<size_t>(m));
  {
    // The keys are views into the strings of a and b, which must stay unchanged while the map
    // lives.
    std::unordered_map<std::string_view, int> ids;
    ids.reserve(size_t(n + m));
    const auto id = [&](const std::string& line) { return ids.try_emplace(line, int(ids.size())).first->second; };
    for (int i = 0; i < n; ++i) ia[size_t(i)] = id(A(i));
    for (int j = 0; j < m; ++j) ib[size_t(j)] = id(B(j));
  }

  std::vector<DiffLine> out;
  for (size_t i = 0; i < head; ++i) out.push_back({'=', a[i]});
  // Myers' greedy search, keeping each round's furthest points so the path can be walked back.
  const int limit = std::min(n + m, std::max(0, maxEdits));
  std::vector<std::vector<int>> rounds;
  std::vector<int> v(size_t(2 * limit + 3), -1);
  const int off = limit + 1;
  v[size_t(off + 1)] = 0;
  int found = -1;
  for (int d = 0; d <= limit && found < 0; ++d) {
    for (int k = -d; k <= d; k += 2) {
      int x = (k == -d || (k != d && v[size_t(off + k - 1)] < v[size_t(off + k + 1)])) ? v[size_t(off + k + 1)] : v[size_t(off + k - 1)] + 1;
      int y = x - k;
      while (x < n && y < m && ia[size_t(x)] == ib[size_t(y)]) ++x, ++y;
      v[size_t(off + k)] = x;
      if (x >= n && y >= m) {
        found = d;
        break;
      }
    }
    // Round d keeps diagonals -d to d, so diagonal k sits at index k + d.
    rounds.emplace_back(v.begin() + (off - d), v.begin() + (off + d + 1));
  }
  if (found < 0) {
    for (int i = 0; i < n; ++i) out.push_back({'-', A(i)});
    for (int j = 0; j < m; ++j) out.push_back({'+', B(j)});
  } else {
    std::vector<DiffLine> middle;
    int x = n, y = m;
    // Walking back from (n, m), each round gives up its run of equal lines and then its one edit.
    // For x against y, round 2 yields '+' y and round 1 '-' x; reversed, the removal comes first.
    for (int d = found; d > 0; --d) {
      const std::vector<int>& prev = rounds[size_t(d - 1)]; // k from -(d-1) to d-1
      const auto at = [&](int k) { return prev[size_t(k + d - 1)]; };
      const int k = x - y;
      const bool down = k == -d || (k != d && at(k - 1) < at(k + 1));
      const int pk = down ? k + 1 : k - 1;
      const int px = at(pk), py = px - pk;
      while (x > (down ? px : px + 1) && y > (down ? py + 1 : py)) middle.push_back({'=', A(--x)}), --y;
      if (down) middle.push_back({'+', B(--y)});
      else middle.push_back({'-', A(--x)});
    }
    while (x > 0 && y > 0) middle.push_back({'=', A(--x)}), --y;
    out.insert(out.end(), middle.rbegin(), middle.rend());
  }
  for (size_t i = a.size() - tail; i < a.size(); ++i) out.push_back({'=', a[i]});
  return out;
}

} // namespace kestrova
