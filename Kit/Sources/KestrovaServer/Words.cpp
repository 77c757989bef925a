#include "KestrovaServer/Words.h"

#include "KestrovaServer/Bundle.h"
#include "KestrovaServer/WordsKeys.h"
#include "KestrovaServer/WordsTables.h"

#include "Particles.h"
#include "Plurals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSettings>
#include <QStringDecoder>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <atomic>
#include <limits>

namespace {

constexpr auto korean = u"ko";
constexpr auto systemChoice = u"system";
constexpr auto privacySiteKey = "kestrova.privacySite";
constexpr auto defaultPrivacySite = "https://kestrova.app";
// Linux has no per-application system language list that the frameworks read at start-up. We keep
// the one-element list here instead, and the application applies it to Qt's locale at launch.
constexpr auto systemLanguagesKey = "kestrova.systemLanguages";

// Grapheme clusters, so a literal of one accented letter or one emoji counts as one character.
int graphemes(const QString& s) {
  if (s.isEmpty()) return 0;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s);
  int count = 0;
  while (finder.toNextBoundary() != -1) ++count;
  return count;
}

// A placeholder's digits as an index: an optional sign and ASCII digits, nothing else. Values
// too large to be an argument index read as none, which leaves the placeholder in place.
std::optional<qint64> readIndex(QStringView s) {
  if (s.isEmpty()) return std::nullopt;
  bool negative = false;
  if (s.front() == u'+' || s.front() == u'-') {
    negative = s.front() == u'-';
    s = s.sliced(1);
    if (s.isEmpty()) return std::nullopt;
  }
  qint64 value = 0;
  for (QChar c : s) {
    if (c < u'0' || c > u'9') return std::nullopt;
    if (value > (std::numeric_limits<qint64>::max() - 9) / 10) return std::nullopt;
    value = value * 10 + (c.unicode() - u'0');
  }
  return negative ? -value : value;
}

// The placeholder finder. Unicode properties on, so \d takes any decimal digit: a key with a
// placeholder like {٣} is then rejected by readIndex instead of being matched as literal text.
const QRegularExpression& placeholderFinder() {
  static const QRegularExpression finder = [] {
    QRegularExpression re(QStringLiteral("\\{(\\d+)\\}"), QRegularExpression::UseUnicodePropertiesOption);
    if (!re.isValid()) qFatal("Words: the placeholder pattern does not compile");
    return re;
  }();
  return finder;
}

// Keys are ordered by code point of their NFC forms (UTF-16 order differs for characters above
// the surrogate range); the raw code points break ties so the order never depends on hashing.
struct SortKey {
  QList<uint> normalised;
  QList<uint> raw;
};

bool operator<(const SortKey& a, const SortKey& b) {
  if (a.normalised != b.normalised) return a.normalised < b.normalised;
  return a.raw < b.raw;
}

const QString& langRef() {
  static const QString value =
      Words::detail::resolveLang(Words::choice(), QLocale::system().uiLanguages());
  return value;
}

const std::optional<QString>& tableTextRef() {
  static const std::optional<QString> value = Words::detail::loadTableText(Bundle::root(), langRef());
  return value;
}

const Words::detail::Table& tableRef() {
  static const Words::detail::Table value =
      tableTextRef() ? Words::detail::parseTable(*tableTextRef()) : Words::detail::Table{};
  return value;
}

const QList<Words::detail::Shape>& shapesRef() {
  static const QList<Words::detail::Shape> value = Words::detail::buildShapes(tableRef());
  return value;
}

// A key's literal text as a pattern. A two-form particle in it ("을(를)") matches the key as
// written and either settled form, since filled texts carry the settled one.
QString literalPattern(const QString& piece) {
  static const QList<std::pair<QString, QString>> forms{
      {QStringLiteral("이(가)"), QStringLiteral("이|가")}, {QStringLiteral("가(이)"), QStringLiteral("이|가")},
      {QStringLiteral("을(를)"), QStringLiteral("을|를")}, {QStringLiteral("를(을)"), QStringLiteral("을|를")},
      {QStringLiteral("은(는)"), QStringLiteral("은|는")}, {QStringLiteral("는(은)"), QStringLiteral("은|는")},
      {QStringLiteral("과(와)"), QStringLiteral("과|와")}, {QStringLiteral("와(과)"), QStringLiteral("과|와")},
      {QStringLiteral("(으)로"), QStringLiteral("으로|로")},
  };
  QString out;
  qsizetype from = 0;
  for (qsizetype i = 0; i < piece.size();) {
    const auto form = std::find_if(forms.begin(), forms.end(), [&](const auto& f) { return QStringView(piece).sliced(i).startsWith(f.first); });
    if (form == forms.end()) {
      ++i;
      continue;
    }
    out += QRegularExpression::escape(piece.mid(from, i - from)) + QStringLiteral("(?:") +
           QRegularExpression::escape(form->first) + u'|' + form->second + u')';
    i += form->first.size();
    from = i;
  }
  return out + QRegularExpression::escape(piece.mid(from));
}

// The two-form particles ("{0}을(를)", "(으)로") settled by the word before each, as the text is
// shown. Most texts hold no ")" at all and are passed on untouched.
QString particles(const QString& text) {
  if (!text.contains(u')')) return text;
  return QString::fromStdString(kestrova::withParticles(text.toStdString()));
}

std::atomic<Words::KeyNames> keyNames{nullptr};

bool hasKeyGlyph(const QString& text) {
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u == 0x2318 || u == 0x2325 || u == 0x21E7 || u == 0x2303) return true;
  }
  return false;
}

} // namespace

namespace Words {

void setKeyNames(KeyNames names) { keyNames.store(names, std::memory_order_relaxed); }

const QList<Language>& languages() {
  static const QList<Language> list{
      {QStringLiteral("ko"), QStringLiteral("한국어")},
      {QStringLiteral("en"), QStringLiteral("English")},
      {QStringLiteral("ja"), QStringLiteral("日本語")},
      {QStringLiteral("zh-Hans"), QStringLiteral("简体中文")},
      {QStringLiteral("zh-Hant"), QStringLiteral("繁體中文")},
      {QStringLiteral("es"), QStringLiteral("Español")},
      {QStringLiteral("fr"), QStringLiteral("Français")},
      {QStringLiteral("de"), QStringLiteral("Deutsch")},
      {QStringLiteral("pt-BR"), QStringLiteral("Português (Brasil)")},
      {QStringLiteral("vi"), QStringLiteral("Tiếng Việt")},
  };
  return list;
}

QString choice() {
  const QVariant stored = QSettings().value(QLatin1String(key));
  // Only a stored string counts; a list or number under the key is as good as no choice.
  const QString id = stored.typeId() == QMetaType::QString ? stored.toString() : QString();
  return detail::isLanguage(id) ? id : QStringLiteral("system");
}

QString lang() { return langRef(); }

QString spoken() { return tableTextRef() ? langRef() : QString::fromUtf16(korean); }

bool hasTable(const QString& lang) {
  if (lang == korean) return true;
  if (lang == langRef()) return !tableRef().isEmpty();
  const auto text = detail::loadTableText(Bundle::root(), lang);
  return text && !detail::parseTable(*text).isEmpty();
}

std::optional<QString> match(const QString& identifier) {
  const QStringList parts =
      identifier.toLower().replace(u'_', u'-').split(u'-', Qt::SkipEmptyParts);
  if (parts.isEmpty()) return std::nullopt;
  const QString& first = parts.front();
  if (first == u"zh") {
    for (qsizetype i = 1; i < parts.size(); ++i) {
      const QString& p = parts[i];
      if (p == u"hant" || p == u"tw" || p == u"hk" || p == u"mo") return QStringLiteral("zh-Hant");
    }
    return QStringLiteral("zh-Hans");
  }
  if (first == u"pt") return QStringLiteral("pt-BR");
  if (detail::isLanguage(first)) return first;
  return std::nullopt;
}

void choose(const QString& id) {
  QSettings settings;
  if (id != systemChoice && detail::isLanguage(id)) {
    settings.setValue(QLatin1String(key), id);
    settings.setValue(QLatin1String(systemLanguagesKey), QStringList{id});
  } else {
    settings.remove(QLatin1String(key));
    settings.remove(QLatin1String(systemLanguagesKey));
  }
}

QLocale locale() {
  static const QLocale value(detail::localeName(langRef()));
  return value;
}

QString privacyURL() {
  const QString site =
      QSettings().value(QLatin1String(privacySiteKey), QString::fromLatin1(defaultPrivacySite)).toString();
  return detail::privacyURLFor(langRef(), site);
}

std::optional<QString> tableText() { return tableTextRef(); }

QString translate(const QString& text) { return detail::translateWith(langRef(), tableRef(), shapesRef(), text); }

QString fill(const QString& text, const QVariantList& args) {
  if (args.isEmpty()) return particles(text);
  const qsizetype brace = text.indexOf(u'{');
  if (brace < 0) return particles(text);
  return detail::fillFrom(text, args, brace);
}

namespace detail {

bool isLanguage(const QString& id) {
  const QList<Language>& all = languages();
  return std::any_of(all.begin(), all.end(), [&](const Language& l) { return l.id == id; });
}

QString resolveLang(const QString& choice, const QStringList& systemLanguages) {
  if (choice != systemChoice && isLanguage(choice)) return choice;
  for (const QString& identifier : systemLanguages) {
    if (const auto found = match(identifier)) return *found;
  }
  return QStringLiteral("en");
}

QString localeName(const QString& lang) {
  static const QHash<QString, QString> names{
      {QStringLiteral("ko"), QStringLiteral("ko_KR")},      {QStringLiteral("en"), QStringLiteral("en_US")},
      {QStringLiteral("ja"), QStringLiteral("ja_JP")},      {QStringLiteral("zh-Hans"), QStringLiteral("zh_CN")},
      {QStringLiteral("zh-Hant"), QStringLiteral("zh_TW")}, {QStringLiteral("es"), QStringLiteral("es_ES")},
      {QStringLiteral("fr"), QStringLiteral("fr_FR")},      {QStringLiteral("de"), QStringLiteral("de_DE")},
      {QStringLiteral("pt-BR"), QStringLiteral("pt_BR")},   {QStringLiteral("vi"), QStringLiteral("vi_VN")},
  };
  return names.value(lang, QStringLiteral("en_US"));
}

QString privacyURLFor(const QString& lang, const QString& site) {
  QString base = site.trimmed();
  if (base.isEmpty()) base = QString::fromLatin1(defaultPrivacySite);
  // A configured site ending in "/" must not give "//privacy.html".
  while (base.endsWith(u'/')) base.chop(1);
  return base + (lang == korean ? QStringLiteral("/privacy.html") : QStringLiteral("/en/privacy.html"));
}

std::optional<QString> loadTableText(const QString& root, const QString& lang) {
  // Only the ten ids ever name a file, so nothing else can steer the path.
  if (lang == korean || !isLanguage(lang)) return std::nullopt;
  const QDir base(root);
  const QString file = lang + QStringLiteral(".json");
  QString found;
  for (const QString& candidate : {base.filePath(QStringLiteral("Core/") + file), base.filePath(file)}) {
    if (QFileInfo(candidate).isFile()) {
      found = candidate;
      break;
    }
  }
  if (found.isEmpty()) return std::nullopt;
  QFile f(found);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = f.readAll();
  if (f.error() != QFileDevice::NoError) return std::nullopt;
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder.decode(bytes);
  if (decoder.hasError()) return std::nullopt;
  return text;
}

Table parseTable(const QString& text) {
  // Parsed as data only; a table is never evaluated.
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return {};
  const QJsonObject object = doc.object();
  Table table;
  table.reserve(object.size());
  for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
    if (!it.value().isString()) return {};
    table.insert(it.key(), it.value().toString());
  }
  return table;
}

QList<Shape> buildShapes(const Table& table) {
  const QRegularExpression& finder = placeholderFinder();
  struct Built {
    Shape shape;
    SortKey order;
  };
  std::vector<Built> built;
  for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
    const QString& k = it.key();
    if (k.contains(QLatin1String("@@"))) continue;
    QString pattern = QStringLiteral("^");
    int literal = 0;
    qsizetype last = 0;
    qint64 expected = 0;
    bool usable = true;
    auto matches = finder.globalMatch(k);
    while (matches.hasNext()) {
      const QRegularExpressionMatch m = matches.next();
      const auto index = readIndex(m.capturedView(1));
      if (!index || *index != expected) {
        usable = false;
        break;
      }
      ++expected;
      const QString piece = k.mid(last, m.capturedStart(0) - last);
      pattern += literalPattern(piece) + QStringLiteral("([\\s\\S]*?)");
      literal += graphemes(piece);
      last = m.capturedEnd(0);
    }
    if (!usable || expected == 0) continue;
    const QString tail = k.mid(last);
    pattern += literalPattern(tail) + QStringLiteral("$");
    literal += graphemes(tail);
    if (literal < 2) continue;
    QRegularExpression re(pattern);
    if (!re.isValid()) continue; // also compiles it now, before any thread matches against it
    built.push_back({Shape{k, re, literal},
                     SortKey{k.normalized(QString::NormalizationForm_C).toUcs4(), k.toUcs4()}});
  }
  std::stable_sort(built.begin(), built.end(), [](const Built& a, const Built& b) {
    if (a.shape.literal != b.shape.literal) return a.shape.literal > b.shape.literal;
    return a.order < b.order;
  });
  QList<Shape> shapes;
  shapes.reserve(qsizetype(built.size()));
  for (Built& b : built) shapes.append(std::move(b.shape));
  return shapes;
}

QString lookup(const QString& lang, const Table& table, const QString& text) {
  if (lang != korean) {
    const auto it = table.constFind(text);
    if (it != table.constEnd()) return *it;
  }
  const qsizetype context = text.indexOf(QLatin1String("@@"));
  return context < 0 ? text : text.left(context);
}

QString translateWith(const QString& lang, const Table& table, const QList<Shape>& shapes, const QString& text) {
  if (lang == korean || text.isEmpty()) return text;
  if (const auto it = table.constFind(text); it != table.constEnd()) return *it;
  for (const Shape& shape : shapes) {
    const QRegularExpressionMatch m = shape.pattern.match(text);
    if (!m.hasMatch()) continue;
    QVariantList values;
    for (int i = 1; i <= shape.pattern.captureCount(); ++i) {
      const QString value = m.captured(i);
      // One exact lookup of each filled-in value; translated values are not matched again.
      values.append(table.value(value, value));
    }
    return fill(table.value(shape.key), values);
  }
  return text;
}

QString pick(const QString& text) {
  QString out = lookup(langRef(), tableRef(), text);
  const Words::KeyNames names = keyNames.load(std::memory_order_relaxed);
  if (names && hasKeyGlyph(out)) out = names(out);
  // A text with placeholders has its particles settled once they are filled (fillFrom).
  return out.contains(u'{') ? out : particles(out);
}

QString fillFrom(const QString& text, const QVariantList& args, qsizetype brace) {
  QString out;
  out.reserve(text.size() + 16 * args.size());
  qsizetype pos = 0;
  qsizetype close = -1; // first "}" after the current "{", reused while it stays ahead
  while (brace >= 0) {
    out += QStringView(text).sliced(pos, brace - pos);
    if (close <= brace) close = text.indexOf(u'}', brace + 1);
    if (close < 0) {
      // No "}" further on: nothing left can be a placeholder.
      pos = brace;
      break;
    }
    const QStringView inside = QStringView(text).sliced(brace + 1, close - brace - 1);
    const auto index = readIndex(inside);
    std::size_t counted = 0;
    std::string_view forms;
    const std::string plural = inside.contains(u'|') ? inside.toString().toStdString() : std::string();
    if (index && *index >= 0 && *index < args.size()) {
      out += args[qsizetype(*index)].toString();
      pos = close + 1;
    } else if (!plural.empty() && kestrova::pluralPlaceholder(plural, counted, forms) && counted < std::size_t(args.size())) {
      // A word form that follows a count: {0|file|files}
      out += QString::fromStdString(kestrova::pluralForm(langRef().toStdString(), args[qsizetype(counted)].toString().toStdString(), forms));
      pos = close + 1;
    } else {
      out += u'{';
      pos = brace + 1;
    }
    brace = text.indexOf(u'{', pos);
  }
  out += QStringView(text).sliced(pos);
  return particles(out);
}

} // namespace detail
} // namespace Words
