/*
 * Decides how project lists are sorted, searched and tagged. A tab's sort travels as JSON through
 * sortIn() and rememberedIn(), with sort() and remember() adding the settings access around them.
 * Search text goes through parse() and then matches(), and both the search and the tag entry rely
 * on clean(), so a typed #tag and a stored tag are compared in the same form. Tag comparisons
 * ignore case by lowercasing both sides, while the spelling shown to the user is kept.
 */
#include "Views/FileList.h"

#include "KestrovaServer/Words.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QSettings>
#include <QTextBoundaryFinder>

#include <cmath>

namespace FileList {

namespace {

// Indexed by the integer value of Key, so the order must follow the enum; keyOf() also walks
// exactly these five.
const char* const keyNames[] = {"name", "created", "modified", "shared", "trashed"};

// Tab identifier to sort, from the stored JSON; none when the data is not such a map.
std::optional<QJsonObject> storedMap(const QByteArray& stored) {
  if (stored.isEmpty()) return std::nullopt;
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(stored, &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
  const QJsonObject map = doc.object();
  for (auto it = map.begin(); it != map.end(); ++it) {
    // One malformed entry rejects the whole map, so the other tabs lose their stored sort too and
    // rememberedIn() starts afresh.
    if (!it->isObject()) return std::nullopt;
    const QJsonObject s = it->toObject();
    if (!s.value(QLatin1String("key")).isString() || !s.value(QLatin1String("ascending")).isBool()) return std::nullopt;
  }
  return map;
}

} // namespace

// The space category includes the no-break space and the ideographic space; a tab is a control
// character and has to be named separately.
static bool spaceOrTab(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }

QString trimmed(const QString& text) {
  qsizetype from = 0, to = text.size();
  while (from < to && spaceOrTab(text[from])) ++from;
  while (to > from && spaceOrTab(text[to - 1])) --to;
  return text.mid(from, to - from);
}

QString raw(Key key) { return QString::fromLatin1(keyNames[int(key)]); }

Key keyOf(const QString& raw) {
  for (int i = 0; i < 5; ++i)
    if (raw == QLatin1String(keyNames[i])) return Key(i);
  return Key::modified;
}

QList<Key> keys(const QString& tab) {
  if (tab == u"sharing" || tab == u"shared") return {Key::shared, Key::modified, Key::created, Key::name};
  if (tab == u"trash") return {Key::trashed, Key::modified, Key::created, Key::name};
  // No branch returns an empty list, which defaultSort() needs for its first().
  return {Key::modified, Key::created, Key::name};
}

Sort defaultSort(const QString& tab) {
  const Key first = keys(tab).first();
  return {raw(first), first == Key::name};
}

Sort sortIn(const QByteArray& stored, const QString& tab) {
  const auto map = storedMap(stored);
  if (map && map->contains(tab)) {
    const QJsonObject s = map->value(tab).toObject();
    Sort out{s.value(QLatin1String("key")).toString(), s.value(QLatin1String("ascending")).toBool()};
    // A known key can still be wrong for the tab: `trashed` stored under "shared" is not offered
    // there, so the default is used.
    if (keys(tab).contains(keyOf(out.key))) return out;
  }
  return defaultSort(tab);
}

QByteArray rememberedIn(const QByteArray& stored, const Sort& sort, const QString& tab) {
  // The existing map is the starting point, so the sorts of the other tabs survive the write.
  QJsonObject map = storedMap(stored).value_or(QJsonObject());
  map.insert(tab, QJsonObject{{QStringLiteral("key"), sort.key}, {QStringLiteral("ascending"), sort.ascending}});
  return QJsonDocument(map).toJson(QJsonDocument::Compact);
}

Sort sort(const QString& tab) { return sortIn(QSettings().value(QLatin1String(sortEntry)).toByteArray(), tab); }

void remember(const Sort& sort, const QString& tab) {
  QSettings settings;
  const QByteArray stored = settings.value(QLatin1String(sortEntry)).toByteArray();
  settings.setValue(QLatin1String(sortEntry), rememberedIn(stored, sort, tab));
}

std::optional<QDateTime> date(const QString& text) {
  // Qt also reads dates without a time or a zone; the server's texts always have both.
  static const QRegularExpression form(
      QStringLiteral("^\\d{4}-\\d{2}-\\d{2}[Tt]\\d{2}:\\d{2}:\\d{2}(\\.\\d+)?([Zz]|[+-]\\d{2}:\\d{2})$"));
  if (!form.match(text).hasMatch()) return std::nullopt;
  QDateTime d = QDateTime::fromString(text, Qt::ISODateWithMs);
  if (!d.isValid()) d = QDateTime::fromString(text, Qt::ISODate);
  // The pattern checks only the shape: "2024-13-01T00:00:00Z" matches it, and the month is refused
  // here.
  if (!d.isValid()) return std::nullopt;
  return d;
}

QCollator nameCollator() {
  QCollator c{QLocale(QStringLiteral("ko"))};
  c.setCaseSensitivity(Qt::CaseInsensitive);
  // Compares digit runs as numbers, so "file2" comes before "file10".
  c.setNumericMode(true);
  return c;
}

Query parse(const QString& text) {
  Query q;
  static const QRegularExpression white(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
  for (const QString& piece : text.split(white, Qt::SkipEmptyParts)) {
    if (piece.startsWith(u'#')) {
      // A lone "#" cleans to nothing and is dropped. "Plan #Work" gives the word "plan" and the
      // tag "work".
      const QString tag = clean(piece);
      if (!tag.isEmpty()) q.tags.append(tag.toLower());
    } else {
      q.words.append(piece.toLower());
    }
  }
  return q;
}

bool matches(const Query& query, const QStringList& chosen, const QList<std::optional<QString>>& texts,
             const std::optional<QStringList>& tags) {
  // Without tags this stays empty, so any requested tag fails the match.
  QStringList own;
  if (tags)
    for (const QString& t : *tags) own.append(t.toLower());
  // Typed and chosen tags must each equal a whole tag of the item; words, further down, need only
  // be part of a text.
  for (const QString& t : query.tags)
    if (!own.contains(t)) return false;
  for (const QString& t : chosen)
    if (!own.contains(t.toLower())) return false;
  if (query.words.isEmpty()) return true;
  QStringList hay;
  for (const auto& t : texts)
    if (t) hay.append(t->toLower());
  // Tags are searched by plain words as well: "wor" finds an item tagged "work".
  hay.append(own);
  // Every word has to be found, but each may be found in a different text.
  for (const QString& w : query.words) {
    bool found = false;
    for (const QString& h : hay)
      if (h.contains(w)) {
        found = true;
        break;
      }
    if (!found) return false;
  }
  return true;
}

QString clean(const QString& tag) {
  QString s = tag;
  // Control and format characters become spaces rather than vanishing, so "a", a line break and
  // "b" stay two words. This also turns line breaks into something trimmed() removes.
  for (QChar& c : s)
    if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) c = u' ';
  static const QRegularExpression runs(QStringLiteral("[\\s\\x{00a0}\\x{3000}]+"),
                                       QRegularExpression::UseUnicodePropertiesOption);
  s.replace(runs, QStringLiteral(" "));
  // Trimming again after each removed "#" lets "# # work" end as "work".
  s = trimmed(s);
  while (s.startsWith(u'#')) s = trimmed(s.mid(1));
  return s;
}

QStringList split(const QString& entry) {
  // Accepts the fullwidth comma U+FF0C beside the ASCII one. Empty pieces are dropped below, so
  // "a,,b" gives two tags.
  static const QRegularExpression commas(QStringLiteral("[,\\x{ff0c}]"));
  QStringList out;
  for (const QString& piece : entry.split(commas)) {
    const QString tag = clean(piece);
    if (!tag.isEmpty()) out.append(tag);
  }
  return out;
}

QStringList unique(const QStringList& tags) {
  QStringList out, seen;
  for (const QString& t : tags) {
    const QString low = t.toLower();
    // The first spelling wins: "Work", "work", "Home" becomes "Work", "Home".
    if (seen.contains(low)) continue;
    seen.append(low);
    out.append(t);
  }
  return out;
}

std::optional<QString> problem(const QStringList& tags) {
  if (tags.size() > 20) return L(QStringLiteral("태그는 파일마다 {0}개까지입니다."), 20);
  for (const QString& t : tags) {
    // Length is counted in code points, so a character stored as a surrogate pair counts once.
    // Exactly 30 is still allowed.
    if (t.toUcs4().size() <= 30) continue;
    // The first twelve characters as a person counts them.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, t);
    qsizetype end = 0;
    for (int n = 0; n < 12 && finder.toNextBoundary() >= 0; ++n) end = finder.position();
    return L(QStringLiteral("태그는 {0}자까지입니다 — 「{1}…」"), 30, t.left(end));
  }
  return std::nullopt;
}

QList<TagCount> counts(const QList<std::optional<QStringList>>& lists) {
  QList<TagCount> out;
  // Maps a lowercased tag to its index in `out`. The indexes hold because `out` only grows until
  // the sort, after which the map is no longer used.
  QHash<QString, qsizetype> at;
  for (const auto& list : lists) {
    if (!list) continue;
    for (const QString& t : *list) {
      const QString low = t.toLower();
      const auto it = at.constFind(low);
      if (it != at.constEnd()) {
        ++out[*it].count;
      } else {
        // The size before the append is the index the new entry is about to get.
        at.insert(low, out.size());
        out.append({t, 1});
      }
    }
  }
  QCollator collator{QLocale(QStringLiteral("ko"))};
  collator.setCaseSensitivity(Qt::CaseSensitive);
  // Largest count first, then Korean collation order; tags that compare equal stay in the order
  // first met.
  std::stable_sort(out.begin(), out.end(), [&](const TagCount& a, const TagCount& b) {
    if (a.count != b.count) return a.count > b.count;
    return collator.compare(a.tag, b.tag) < 0;
  });
  return out;
}

QString purgeWords(const QString& purge, const QDateTime& now) {
  const auto when = date(purge);
  if (!when) return {};
  const double seconds = double(now.msecsTo(*when)) / 1000.0;
  // Part of a day rounds up: 25 hours is about 1.04 days and reads as 2, exactly 24 hours reads as
  // 1. A moment that is now or past gives 0 or less and gets the "soon" wording.
  const auto days = qint64(std::ceil(seconds / 86400.0));
  if (days >= 2) return L(QStringLiteral("{0}일 뒤 삭제"), days);
  if (days == 1) return L(QStringLiteral("1일 안에 삭제"));
  return L(QStringLiteral("곧 삭제"));
}

} // namespace FileList
