#pragma once
// The pager's arithmetic: pages of a server-paged list, which page is on screen, the range text
// and which page numbers to show.
#include <QList>
#include <QString>

namespace PagerRules {

// Whether a pager with this page size shows anything: a size of 0 or less has no pages.
bool usable(int limit);
// At least 1; for a usable limit only.
int pageCount(int total, int limit);
// Counted from 0, capped at the last page; for a usable limit only.
int currentPage(int offset, int limit, int total);
// "21–40 / 57" + unit, or "0" + unit for an empty list.
QString rangeText(int offset, int limit, int total, const QString& unit);
// The entries to show for a page index and a page count: page indices, and negative gap markers
// (-1, -2, ...) where pages are left out. Never more than 7 entries.
QList<int> numbers(int current, int pages);

} // namespace PagerRules
