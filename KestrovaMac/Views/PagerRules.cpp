/*
 * Works out pages and labels from plain integers, with no state kept between calls.
 */
#include "Views/PagerRules.h"

#include <algorithm>
#include <set>

namespace PagerRules {

bool usable(int limit) { return limit > 0; }

// Rounds up: 57 items at 20 make 3 pages. max turns the 0 of an empty list into 1.
int pageCount(int total, int limit) { return std::max(1, (total + limit - 1) / limit); }

int currentPage(int offset, int limit, int total) { return std::min(pageCount(total, limit) - 1, offset / limit); }

QString rangeText(int offset, int limit, int total, const QString& unit) {
  if (total == 0) return QStringLiteral("0") + unit;
  return QString::number(offset + 1) + QChar(0x2013) + QString::number(std::min(total, offset + limit)) +
         QStringLiteral(" / ") + QString::number(total) + unit;
}

QList<int> numbers(int current, int pages) {
  QList<int> out;
  if (pages <= 7) {
    for (int i = 0; i < pages; ++i) out << i;
    return out;
  }
  // Page 5 of 12 yields 0, -1, 4, 5, 6, -2, 11. At page 0, current - 1 is -1, which the range
  // check below drops before it could pass for a gap.
  std::set<int> shown{0, pages - 1, current - 1, current, current + 1};
  if (current <= 3)
    for (int i = 0; i <= 4; ++i) shown.insert(i);
  if (current > pages - 5)
    for (int i = pages - 5; i < pages; ++i) shown.insert(i);
  int gap = 0;
  int previous = -1;
  for (const int n : shown) {
    if (n < 0 || n >= pages) continue;
    if (previous >= 0 && n > previous + 1) out << --gap;
    out << n;
    previous = n;
  }
  return out;
}

} // namespace PagerRules
