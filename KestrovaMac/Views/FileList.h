#pragma once
// The rules of the server project lists: the sort keys of each tab and the sort remembered for
// it, the ordering of a list, the search syntax of words and #tags, matching, the cleaning and
// limits of the member's own tags, the tag counts of the tag bar and the words of a trashed
// project's purge. Plain functions over plain values; only sort()/remember() touch QSettings.
#include <QByteArray>
#include <QCollator>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace FileList {

enum class Key { name, created, modified, shared, trashed };

QString raw(Key key);
// A text that names none of the five keys counts as `modified`.
Key keyOf(const QString& raw);

struct Sort {
  QString key; // the raw value of a Key, kept as stored
  bool ascending = false;
  bool operator==(const Sort&) const = default;
};

struct Query {
  QStringList words; // lowercased, in order
  QStringList tags;  // cleaned and lowercased, in order
  bool operator==(const Query&) const = default;
};

struct TagCount {
  QString tag; // as first met
  int count = 0;
  bool operator==(const TagCount&) const = default;
};

// The settings entry that keeps each tab's chosen sort.
inline constexpr const char* sortEntry = "kestrova.projects.sort";

// The keys a tab offers; the first is its default.
QList<Key> keys(const QString& tab);
// The default sort of a tab: its first key, ascending only for `name`.
Sort defaultSort(const QString& tab);
// The tab's sort read from stored data (the JSON map of tab to sort); unreadable data or a key
// the tab does not offer gives the default.
Sort sortIn(const QByteArray& stored, const QString& tab);
// The stored data with the tab's member set; unreadable data starts an empty map.
QByteArray rememberedIn(const QByteArray& stored, const Sort& sort, const QString& tab);
Sort sort(const QString& tab);
void remember(const Sort& sort, const QString& tab);

// A server date: an ISO-8601 date-time with a time-zone designator, with or without fractional
// seconds. Anything else is none.
std::optional<QDateTime> date(const QString& text);

// The order rule's comparer for names: "ko", case ignored, digit runs by value.
QCollator nameCollator();

// Items in the order of the sort. The value function is asked once per item; each date is read
// once. Absent values go last in both directions; ties keep the input order.
template <typename T, typename Value>
QList<T> sorted(const QList<T>& items, const Sort& sort, Value value) {
  const Key key = keyOf(sort.key);
  struct Entry {
    qsizetype at;
    std::optional<QString> text;
    qint64 when; // the date's milliseconds; the distant past for no date
  };
  std::vector<Entry> entries;
  entries.reserve(size_t(items.size()));
  for (qsizetype i = 0; i < items.size(); ++i) {
    std::optional<QString> text = value(items[i], key);
    qint64 when = std::numeric_limits<qint64>::min();
    if (text && key != Key::name)
      if (const auto d = date(*text)) when = d->toMSecsSinceEpoch();
    entries.push_back({i, std::move(text), when});
  }
  const QCollator collator = nameCollator();
  const bool up = sort.ascending;
  std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
    if (!a.text || !b.text) return a.text.has_value() && !b.text.has_value();
    const int c = key == Key::name ? collator.compare(*a.text, *b.text) : (a.when < b.when ? -1 : a.when > b.when ? 1 : 0);
    if (c == 0) return false;
    return up ? c < 0 : c > 0;
  });
  QList<T> out;
  out.reserve(items.size());
  for (const Entry& e : entries) out.append(items[e.at]);
  return out;
}

// A text without its leading and trailing blanks (space separators and tabs; line breaks stay).
QString trimmed(const QString& text);

Query parse(const QString& text);
bool matches(const Query& query, const QStringList& chosen, const QList<std::optional<QString>>& texts,
             const std::optional<QStringList>& tags);
QString clean(const QString& tag);
QStringList split(const QString& entry);
QStringList unique(const QStringList& tags);
std::optional<QString> problem(const QStringList& tags);
QList<TagCount> counts(const QList<std::optional<QStringList>>& lists);
QString purgeWords(const QString& purge, const QDateTime& now);

} // namespace FileList
