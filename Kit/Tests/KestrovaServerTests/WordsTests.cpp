/*
 * Checks how texts reach the user in the chosen language: picking the language, loading its table,
 * looking up a text, filling in values, and translating texts that arrive already filled in. The
 * first tests call the single steps with their own tables and need no stored state. Those that
 * read or write a choice use settings in a temporary folder. The language and its table are fixed
 * once per process, so the last group writes settings and table files first and then runs the
 * whole chain in a child process, which reports through its exit code.
 */
#include "KestrovaServer/Bundle.h"
#include "KestrovaServer/ServerError.h"
#include "KestrovaServer/Words.h"
#include "KestrovaServer/WordsTables.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>

using Words::detail::Table;

// Readable QString values in failure messages.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Missing parent folders are created, so a test can write Core/en.json into an empty bundle. The
// ASSERT ends only this helper, and the test that called it goes on. The bytes are flushed when f
// is destroyed on return.
void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  f.write(bytes);
}

// Settings of the application's own names, kept in a folder of this test.
class IsolatedSettings {
public:
  // QSettings::setPath applies only to objects created afterwards, so an IsolatedSettings has to
  // exist before a test makes its first QSettings. dir is a member and is therefore ready when
  // this body runs.
  IsolatedSettings() {
    QCoreApplication::setOrganizationName(QStringLiteral("Kestrova"));
    QCoreApplication::setApplicationName(QStringLiteral("Kestrova"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
  }
  bool valid() const { return dir.isValid(); }

private:
  QTemporaryDir dir;
};

// Every test gets a new settings folder, so it starts with nothing chosen.
class WordsSettings : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(settings.valid()); }
  IsolatedSettings settings;
};

} // namespace

TEST(Words, LanguagesInOfferedOrderWithTheirLocales) {
  const QList<std::pair<QString, QString>> expected{
      {"ko", "ko_KR"}, {"en", "en_US"}, {"ja", "ja_JP"}, {"zh-Hans", "zh_CN"}, {"zh-Hant", "zh_TW"},
      {"es", "es_ES"}, {"fr", "fr_FR"}, {"de", "de_DE"}, {"pt-BR", "pt_BR"},   {"vi", "vi_VN"},
  };
  // A fatal check, because the loop below uses the expected list's indexes on the offered list.
  ASSERT_EQ(Words::languages().size(), expected.size());
  for (qsizetype i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(Words::languages()[i].id, expected[i].first);
    EXPECT_FALSE(Words::languages()[i].name.isEmpty());
    EXPECT_EQ(Words::detail::localeName(expected[i].first), expected[i].second);
  }
  // An identifier that is not offered falls back to the English locale.
  EXPECT_EQ(Words::detail::localeName("it"), "en_US");
  EXPECT_EQ(Words::languages()[0].name, "한국어");
}

// Case does not matter, and both "-" and "_" separate the parts. For Chinese the script decides
// before the region, so zh-Hant-CN is traditional; without a script TW, HK and MO mean
// traditional, and zh alone means simplified. Empty parts are skipped, as in "--fr--", but a
// script without a language, as in "hant", matches nothing.
TEST(Words, MatchResolvesIdentifiers) {
  const struct {
    const char* identifier;
    std::optional<QString> expected;
  } cases[] = {
      {"en-US", "en"},        {"en_GB", "en"},      {"EN", "en"},         {"zh-TW", "zh-Hant"},
      {"zh-Hant", "zh-Hant"}, {"zh-HK", "zh-Hant"}, {"zh_mo", "zh-Hant"}, {"zh-Hant-CN", "zh-Hant"},
      {"zh_CN", "zh-Hans"},   {"zh", "zh-Hans"},    {"zh-Hans-CN", "zh-Hans"}, {"zh_SG", "zh-Hans"},
      {"pt", "pt-BR"},        {"pt-PT", "pt-BR"},   {"pt_BR", "pt-BR"},   {"ko-KR", "ko"},
      {"ja_JP", "ja"},        {"vi", "vi"},         {"de-CH", "de"},      {"--fr--", "fr"},
      {"it", std::nullopt},   {"", std::nullopt},   {"-_-", std::nullopt}, {"hant", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Words::match(c.identifier), c.expected) << c.identifier;
  }
}

// A stored choice wins over the system's list. Otherwise the list is tried in order until an entry
// matches: in {"it", "de-CH"} the first is not offered, so the second gives "de". If none matches,
// or the list is empty, the result is English.
TEST(Words, ResolveLangPrefersChoiceThenSystemThenEnglish) {
  const struct {
    const char* choice;
    QStringList system;
    const char* expected;
  } cases[] = {
      {"system", {"it", "de-CH"}, "de"},
      {"system", {"it", "sr-Latn"}, "en"},
      {"system", {}, "en"},
      {"system", {"zh-Hant-TW", "ko"}, "zh-Hant"},
      {"fr", {"de"}, "fr"},
      {"ko", {"en-US"}, "ko"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Words::detail::resolveLang(c.choice, c.system), c.expected) << c.choice;
  }
}

// choose keeps two settings in step, the choice itself and a language list with that one entry.
// Clearing has to remove both, or the list would go on naming a language that is no longer chosen.
TEST_F(WordsSettings, ChooseStoresForTheNextLaunchAndClears) {
  // A second settings object reads the keys directly, so the test sees what was stored and not
  // only what choice() returns.
  QSettings stored;
  EXPECT_EQ(Words::choice(), "system");

  Words::choose("fr");
  EXPECT_EQ(Words::choice(), "fr");
  EXPECT_EQ(stored.value(Words::key).toString(), "fr");
  EXPECT_EQ(stored.value("kestrova.systemLanguages").toStringList(), QStringList{"fr"});

  // "system", an identifier that is not offered and an empty text all clear the choice. Storing
  // zh-Hant first in each round makes sure that there is something to remove.
  for (const char* clearing : {"system", "it", ""}) {
    Words::choose("zh-Hant");
    EXPECT_EQ(Words::choice(), "zh-Hant");
    Words::choose(clearing);
    EXPECT_FALSE(stored.contains(Words::key)) << clearing;
    EXPECT_FALSE(stored.contains("kestrova.systemLanguages")) << clearing;
    EXPECT_EQ(Words::choice(), "system") << clearing;
  }
}

// The values are written past choose(), as a damaged or foreign settings file could hold them.
// Only an exact identifier counts here: "EN" reads as "system", although match() would turn it
// into "en".
TEST_F(WordsSettings, StoredChoiceThatIsNotAnIdReadsAsSystem) {
  QSettings stored;
  // QVariant converts a list with one entry into that entry's text, so {"fr"} would look like a
  // valid choice if it were simply read as a string. The expected answer is still "system".
  const struct {
    QVariant value;
    const char* expected;
  } cases[] = {
      {QString("pt-BR"), "pt-BR"}, {QString("it"), "system"},          {QString("EN"), "system"},
      {QString(""), "system"},     {QStringList{"fr"}, "system"},       {QString("system"), "system"},
  };
  for (const auto& c : cases) {
    stored.setValue(Words::key, c.value);
    EXPECT_EQ(Words::choice(), c.expected) << c.value.toString().toStdString();
  }
}

TEST_F(WordsSettings, LanguageInUseIgnoresLaterChoices) {
  const QString before = Words::lang();
  const QString beforeLocale = Words::locale().name();
  EXPECT_TRUE(Words::detail::isLanguage(before));
  // The new choice always differs from the language in use, so the comparisons below cannot pass
  // by coincidence.
  Words::choose(before == "ja" ? "vi" : "ja");
  EXPECT_EQ(Words::lang(), before);
  EXPECT_EQ(Words::locale().name(), beforeLocale);
}

// Korean gets the page at the root of the site, and the other languages tried here share the one
// under /en/.
TEST_F(WordsSettings, PrivacySiteIsASetting) {
  QSettings().setValue("kestrova.privacySite", "https://policy.example/");
  const QString url = Words::privacyURL();
  // The language of this process depends on where the tests run, so both forms of the address are
  // accepted. The table below fixes the language and checks each form exactly.
  EXPECT_TRUE(url == "https://policy.example/privacy.html" || url == "https://policy.example/en/privacy.html")
      << url.toStdString();

  // A slash at the end of the site is not doubled, and an empty site falls back to the built-in
  // one.
  const struct {
    const char* lang;
    const char* site;
    const char* expected;
  } cases[] = {
      {"ko", "https://kestrova.app", "https://kestrova.app/privacy.html"},
      {"en", "https://kestrova.app", "https://kestrova.app/en/privacy.html"},
      {"zh-Hant", "https://kestrova.app/", "https://kestrova.app/en/privacy.html"},
      {"ja", "", "https://kestrova.app/en/privacy.html"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Words::detail::privacyURLFor(c.lang, c.site), c.expected) << c.lang << " " << c.site;
  }
}

// Text in braces is replaced only if it is an index that has an argument. Everything else stays
// exactly as written, and no input is an error.
TEST(Words, FillReplacesOnlyValidPlaceholders) {
  // The index is read as a number, so +0, -0 and 00 all mean the first argument, while spaces
  // inside the braces rule it out. A number too large to hold stays in the text. In "{{0}}" only
  // the inner part is replaced, which leaves "{z}". A null string fills in as nothing.
  const struct {
    const char* text;
    QVariantList args;
    const char* expected;
  } cases[] = {
      {"다이어그램 {0}개: {1}", {3, "모델"}, "다이어그램 3개: 모델"},
      {"{0} and {1}", {1}, "1 and {1}"},
      {"{x} {} {-1} { {0}", {"a"}, "{x} {} {-1} { a"},
      {"{0}{0}", {"z"}, "zz"},
      {"{1}, {0}", {"a", "b"}, "b, a"},
      {"{{0}}", {"z"}, "{z}"},
      {"{ 0} {0 } {0", {"z"}, "{ 0} {0 } {0"},
      {"{+0}{-0}{00}", {"z"}, "zzz"},
      {"{99999999999999999999999}", {"z"}, "{99999999999999999999999}"},
      {"{0}", {}, "{0}"},
      {"no braces", {"z"}, "no braces"},
      {"}{0}{", {"z"}, "}z{"},
      // A filled-in value is not scanned again.
      {"{0}{1}", {"{1}", "x"}, "{1}x"},
      {"{0}/{1}/{2}", {-5, 1234567, QString()}, "-5/1234567/"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Words::fill(c.text, c.args), c.expected) << c.text;
  }
}

// The part after "@@" tells equal Korean texts apart and is never shown. Korean drops it without
// using the table. The other languages look up the whole key, and a miss shows the Korean text in
// front of the first "@@".
TEST(Words, LookupShowsKoreanOrTheTableEntryThenFills) {
  const Table en{
      {"보기@@지난 판", "View (past revision)"},
      {"보기", "Show"},
      {"다이어그램 {0}개: {1}", "{1}: {0} diagrams"},
  };
  // The third row shows that a miss does not try the shorter key: "보기" has the entry "Show", but
  // an unknown context still gives "보기". The last row shows why filling comes after the lookup, as
  // the translation may put the arguments in another order.
  const struct {
    const char* lang;
    const char* text;
    QVariantList args;
    const char* expected;
  } cases[] = {
      {"ko", "보기@@지난 판", {}, "보기"},
      {"en", "보기@@지난 판", {}, "View (past revision)"},
      {"en", "보기@@다른 곳", {}, "보기"},
      {"en", "a@@b@@c", {}, "a"},
      {"ko", "보기", {}, "보기"},
      {"en", "보기", {}, "Show"},
      {"ko", "다이어그램 {0}개: {1}", {3, "모델"}, "다이어그램 3개: 모델"},
      {"en", "다이어그램 {0}개: {1}", {3, "모델"}, "모델: 3 diagrams"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Words::fill(Words::detail::lookup(c.lang, en, c.text), c.args), c.expected) << c.lang << " " << c.text;
  }
}

TEST(Words, LTakesArgumentsOfAnyType) {
  // A key no word table has, so the result does not depend on this process's language.
  const QString text = "{0}|{1}|{2}|{3}|{4}|{5}|{6}@@words-test";
  // Each argument is turned into text by its type: a boolean becomes "true" and not 1, 2.5 keeps
  // its fraction, and a plain literal is read as UTF-8.
  EXPECT_EQ(L(text, 3, "글", std::string("std"), QString("q"), 2.5, true, qint64(-7)), "3|글|std|q|2.5|true|-7");
  // Without an argument for its index the placeholder stays in the text, and the context is still
  // removed.
  EXPECT_EQ(L("{0}@@words-test"), "{0}");
  EXPECT_EQ(L("{1}@@words-test", "only"), "{1}");
}

// Korean texts show one particle, the one the word before it takes.
TEST(Words, LSettlesTwoFormParticles) {
  // 속성 ends in a consonant and so takes 이. The single 로 later in the sentence is not a pair and is
  // left alone.
  EXPECT_EQ(L(QStringLiteral("{0}이(가) 없습니다 — ＋ 로 더하세요."), QStringLiteral("속성")),
            QStringLiteral("속성이 없습니다 — ＋ 로 더하세요."));
  // The closing bracket between the word and its particle is skipped: 사용자 ends in a vowel, so the
  // result is 를.
  EXPECT_EQ(L(QStringLiteral("「{0}」을(를) 지웠습니다"), QStringLiteral("사용자")), QStringLiteral("「사용자」를 지웠습니다"));
  // A word in Latin letters has its particle settled too; DATE takes 로.
  EXPECT_EQ(L(QStringLiteral("{0}(으)로 만들었습니다"), QStringLiteral("DATE")), QStringLiteral("DATE로 만들었습니다"));
  // fill settles the particles by itself, so a caller that does not go through L gets the same
  // result.
  EXPECT_EQ(Words::fill(QStringLiteral("{0}과(와) {1}"), {QStringLiteral("주문"), QStringLiteral("고객")}),
            QStringLiteral("주문과 고객"));
  // Parentheses that hold no particle pair are ordinary text and stay.
  EXPECT_EQ(L(QStringLiteral("(이름 없음)")), QStringLiteral("(이름 없음)"));
}

// A table is taken as a whole or not at all. In the third row one entry is valid and the other is
// a number, and the result has no entries instead of one.
TEST(Words, ParseTableAcceptsOnlyAnObjectOfStrings) {
  const struct {
    const char* json;
    // 0 stands for an empty object as well as for a refused text, so callers cannot tell the two
    // apart by the size.
    qsizetype size;
  } cases[] = {
      {R"({"보기": "View", "열기 {0}": "Open {0}"})", 2},
      {R"({})", 0},
      {R"({"보기": "View", "개수": 1})", 0},
      {R"({"보기": "View", "없음": null})", 0},
      {R"({"보기": {"en": "View"}})", 0},
      {R"(["보기"])", 0},
      {R"("보기")", 0},
      {R"({"보기": "View",})", 0},
      {"", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Words::detail::parseTable(QString::fromUtf8(c.json)).size(), c.size) << c.json;
  }
  EXPECT_EQ(Words::detail::parseTable(R"({"열기 {0}": "Open {0}"})").value("열기 {0}"), "Open {0}");
}

// This step only finds and decodes the text. A file that is not JSON is therefore returned as it
// is, and judging it is left to parseTable. Korean has no table, even if a file with its name is
// there.
TEST(Words, TableTextComesFromCoreFolderThenRoot) {
  QTemporaryDir bundle;
  ASSERT_TRUE(bundle.isValid());
  const QString root = bundle.path();
  writeFile(root + "/Core/en.json", R"({"보기": "core"})");
  writeFile(root + "/en.json", R"({"보기": "root"})");
  writeFile(root + "/de.json", R"({"보기": "Ansicht"})");
  writeFile(root + "/Core/ko.json", R"({"보기": "ko"})");
  writeFile(root + "/Core/fr.json", "not json, but text");
  // The key is a complete three-byte character, but FF cannot occur in UTF-8. The file is refused
  // and not read with a replacement character in it.
  writeFile(root + "/Core/ja.json", QByteArray("{\"\xEB\xB3\xB4\": \"\xFF\"}"));
  // The text breaks off after two bytes of a three-byte character, which also makes it invalid.
  writeFile(root + "/Core/vi.json", QByteArray("{\"a\": \"\xEB\xB3"));
  // Core/../secret.json leads to this file, so a name that was simply joined to the folder would
  // find it. The expected result is nothing, because "../secret" is not a language.
  writeFile(root + "/secret.json", R"({"보기": "outside"})");

  const struct {
    const char* lang;
    std::optional<QString> expected;
  } cases[] = {
      {"en", QString(R"({"보기": "core"})")},
      {"de", QString(R"({"보기": "Ansicht"})")},
      {"fr", QString("not json, but text")},
      {"ko", std::nullopt},
      {"es", std::nullopt},
      {"ja", std::nullopt},
      {"vi", std::nullopt},
      {"../secret", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Words::detail::loadTableText(root, c.lang), c.expected) << c.lang;
  }
}

// A shape is a key used backwards, to recognise a text whose placeholders were already filled. A
// key with too little fixed text would match almost anything, so it gets no shape.
TEST(Words, ShapesSkipKeysThatCannotBeMatchedSafely) {
  const struct {
    const char* key;
    // Counts the characters outside the placeholders as a reader sees them: "{0} 및 {1}" has two
    // spaces and one syllable, which makes 3, and an emoji with its skin tone counts as 1. "{x}"
    // is not a placeholder, so its three characters and the space give 4.
    int literal; // 0: no shape
  } cases[] = {
      {"{0}", 0},
      {"{0}a", 0},
      {"e\u0301{0}", 0},  // one grapheme, two code units
      {"{1} {0}", 0},
      {"{0} {0}", 0},
      {"{0} {2}", 0},
      {"{1}개", 0},
      {"{0}{1}개", 0},
      {"보기@@{0} 판", 0},
      {"보기 판", 0},
      {"{\u0663} 개", 0}, // a non-ASCII digit is not an index
      {"a{0}b", 2},
      {"👍🏽 {0}", 2},
      {"{0} 및 {1}", 3},
      {"{x} {0}", 4},
      {"열기 {0}", 3},
  };
  for (const auto& c : cases) {
    const auto shapes = Words::detail::buildShapes(Table{{c.key, "x"}});
    if (c.literal == 0) {
      EXPECT_TRUE(shapes.isEmpty()) << c.key;
    } else {
      ASSERT_EQ(shapes.size(), 1) << c.key;
      EXPECT_EQ(shapes[0].key, c.key);
      EXPECT_EQ(shapes[0].literal, c.literal) << c.key;
    }
  }
}

// The first shape that fits wins, so the order decides the translation. More fixed text comes
// first: "모두 {0} 삭제" has 6 characters and "모두 {0}" has 3. Ties are settled by the key, which keeps
// the order independent of how the table stores its entries.
TEST(Words, ShapesSortByLiteralThenKeyCodePoints) {
  const Table table{
      {"\U0001F600{0}x", "emoji"}, {"{0}ab", "b"}, {"열기 {0}", "o"},  {"\uFF21{0}x", "fullwidth"},
      {"모두 {0}", "a"},           {"ab{0}", "a"}, {"모두 {0} 삭제", "d"}, {"e\u0301{0}x", "nfd"},
      {"f{0}x", "f"},              {"{0}", "none"},
  };
  QStringList order;
  // "{0}" is in the table but not in the result, since it has no fixed text at all.
  for (const auto& shape : Words::detail::buildShapes(table)) order.append(shape.key);
  // NFC puts e+U+0301 (é, U+00E9) after "{"; U+FF21 comes before U+1F600 though not in UTF-16.
  const QStringList expected{
      "모두 {0} 삭제", "모두 {0}", "열기 {0}", "ab{0}", "f{0}x", "{0}ab", "e\u0301{0}x", "\uFF21{0}x", "\U0001F600{0}x",
  };
  EXPECT_EQ(order, expected);
}

// An exact entry is tried first and then the shapes in their sorted order. A part caught by a
// placeholder is translated only if it is an exact entry itself; otherwise it goes into the result
// unchanged.
TEST(Words, TranslateUsesExactEntryThenShapes) {
  const Table table{
      {"다이어그램", "Diagram"},
      {"열기 {0}", "Open {0}"},
      {"{0}에서 {1}(으)로 이동", "Move {0} to {1}"},
      {"모두 {0}", "All {0}"},
      {"모두 {0} 삭제", "Delete all {0}"},
      {"ab{0}", "Y:{0}"},
      {"{0}ab", "X:{0}"},
      {"(a+) {0}?", "re {0}"},
      {"보기@@지난 판", "View"},
      {"{0}", "bare {0}"},
  };
  const auto shapes = Words::detail::buildShapes(table);
  // "열기 열기 다이어그램" shows that limit: the caught part would fit a shape but has no entry, so it
  // stays Korean. "abab" fits both ab{0} and {0}ab, and the one sorted first gives "Y:ab". The key
  // "(a+) {0}?" is compared as plain characters, so "aa x" does not match it. Korean returns every
  // text untouched.
  const struct {
    const char* lang;
    const char* text;
    const char* expected;
  } cases[] = {
      {"en", "다이어그램", "Diagram"},
      {"en", "보기@@지난 판", "View"},
      {"en", "열기 다이어그램", "Open Diagram"},
      {"en", "열기 foo", "Open foo"},
      {"en", "열기 열기 다이어그램", "Open 열기 다이어그램"},
      {"en", "A에서 다이어그램(으)로 이동", "Move A to Diagram"},
      // Filled texts arrive with their particles settled.
      {"en", "A에서 다이어그램으로 이동", "Move A to Diagram"},
      {"en", "A에서 파일로 이동", "Move A to 파일"},
      {"en", "모두 x 삭제", "Delete all x"},
      {"en", "abab", "Y:ab"},
      {"en", "(a+) x?", "re x"},
      {"en", "aa x", "aa x"},
      {"en", "아무 말", "아무 말"},
      {"en", "", ""},
      {"ko", "다이어그램", "다이어그램"},
      {"ko", "열기 다이어그램", "열기 다이어그램"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Words::detail::translateWith(c.lang, table, shapes, c.text), c.expected) << c.lang << " " << c.text;
  }
}

// The language, the table and the shapes are worked out once per process, so the whole chain
// (settings, bundle files, L, translate) is checked in a fresh child process per case.
namespace {

// Checks made with gtest inside the child would not reach the parent, which sees only the exit
// code and the error output. The differences are therefore collected here, so one run can show
// them all.
struct ProcessCheck {
  QStringList failures;
  void equal(const QString& actual, const QString& expected, const char* what) {
    if (actual != expected) failures.append(QString("%1: got '%2', want '%3'").arg(what, actual, expected));
  }
  // EXPECT_EXIT needs its statement to end the process, so each child block closes with this call.
  // Code 0 means no difference, and 1 comes with the list on the error output.
  [[noreturn]] void finish() const {
    for (const QString& f : failures) std::fprintf(stderr, "%s\n", qPrintable(f));
    std::exit(failures.isEmpty() ? 0 : 1);
  }
};

class WordsProcess : public ::testing::Test {
protected:
  void SetUp() override {
    // In this style gtest starts the test program again for the child and runs the same test up to
    // its EXPECT_EXIT. The child thus has no language fixed by earlier tests, and it repeats the
    // setup and writes its own settings and table files.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_TRUE(settings.valid());
    ASSERT_TRUE(bundle.isValid());
    Bundle::setRoot(bundle.path());
  }
  // The root is shared by the whole process, while the folder is deleted with this fixture, so the
  // path must not stay set for later tests.
  void TearDown() override { Bundle::setRoot(QString()); }
  IsolatedSettings settings;
  QTemporaryDir bundle;
};

// The entries cover a text with a context, one with two values, a plain word, and a key that can
// serve as a shape and take that word.
const QByteArray englishTable = R"({
  "보기@@지난 판": "View",
  "다이어그램 {0}개: {1}": "{1}: {0} diagrams",
  "다이어그램": "Diagram",
  "열기 {0}": "Open {0}"
})";

} // namespace

// Both places hold an English table for the same key, so the result "View" shows that the one in
// Core was used.
TEST_F(WordsProcess, ChosenLanguageUsesTheCoreTable) {
  QSettings().setValue(Words::key, "en");
  writeFile(bundle.path() + "/Core/en.json", englishTable);
  writeFile(bundle.path() + "/en.json", R"({"보기@@지난 판": "from the root"})");
  // The order inside the block matters: the language is used first, and then "ko" is chosen. The
  // last two checks show that a choice made while the program runs leaves the language and its
  // texts as they were.
  EXPECT_EXIT(
      {
        ProcessCheck check;
        check.equal(Words::lang(), "en", "lang");
        check.equal(Words::locale().name(), "en_US", "locale");
        check.equal(Words::tableText().value_or("<none>"), QString::fromUtf8(englishTable), "tableText");
        check.equal(L("보기@@지난 판"), "View", "L with context");
        check.equal(L("다이어그램 {0}개: {1}", 3, "모델"), "모델: 3 diagrams", "L filled");
        check.equal(L("없는 말@@맥락"), "없는 말", "L missing");
        check.equal(Words::translate("열기 다이어그램"), "Open Diagram", "translate");
        check.equal(Words::privacyURL(), "https://kestrova.app/en/privacy.html", "privacyURL");
        Words::choose("ko");
        check.equal(Words::lang(), "en", "lang after choose");
        check.equal(L("보기@@지난 판"), "View", "L after choose");
        check.finish();
      },
      ::testing::ExitedWithCode(0), "");
}

// A count's word form follows the chosen language's rule, through L and through translate.
TEST_F(WordsProcess, CountsPickTheirWordFormByTheLanguagesRule) {
  // A form such as {1|relationship|relationships} shows no number itself but picks a word by the
  // argument with that index. English uses the plural for 0, French the singular, so L with 0 and
  // 1 gives "0 tables" in one and "0 table" in the other.
  const QByteArray counts = R"({"테이블 {0}개 · 관계 {1}개": "{0} {0|table|tables} · {1} {1|relationship|relationships}"})";
  writeFile(bundle.path() + "/Core/en.json", counts);
  writeFile(bundle.path() + "/Core/fr.json", R"({"테이블 {0}개 · 관계 {1}개": "{0} {0|table|tables} · {1} {1|relation|relations}"})");
  for (const char* lang : {"en", "fr"}) {
    QSettings().setValue(Words::key, lang);
    // Each language needs its own child, since a process keeps the first one it uses. The
    // translate check starts from a finished Korean text: the counts 1 and 3 are read back out of
    // it and then choose the word forms.
    EXPECT_EXIT(
        {
          ProcessCheck check;
          const bool french = Words::lang() == "fr";
          check.equal(L("테이블 {0}개 · 관계 {1}개", 1, 2), french ? "1 table · 2 relations" : "1 table · 2 relationships", "1, 2");
          check.equal(L("테이블 {0}개 · 관계 {1}개", 0, 1), french ? "0 table · 1 relation" : "0 tables · 1 relationship", "0, 1");
          check.equal(Words::translate("테이블 1개 · 관계 3개"), french ? "1 table · 3 relations" : "1 table · 3 relationships",
                      "translate");
          check.finish();
        },
        ::testing::ExitedWithCode(0), "")
        << lang;
  }
}

TEST_F(WordsProcess, ServerTextsAndTheLanguagesWithTables) {
  QSettings().setValue(Words::key, "en");
  writeFile(bundle.path() + "/Core/en.json", englishTable);
  // The file exists and is valid JSON, but its value is a number. The table is refused, so
  // Japanese counts as having none.
  writeFile(bundle.path() + "/Core/ja.json", R"({"보기@@지난 판": 1})");
  // A server message that fits the table is translated, and one that does not is shown as it came.
  // Korean counts as having a table although no file was written for it, because the texts
  // themselves are Korean.
  EXPECT_EXIT(
      {
        ProcessCheck check;
        check.equal(ServerError::server("EDIT_REFUSED", "열기 다이어그램", 409).description(), "Open Diagram", "core text");
        check.equal(ServerError::server("AUTH_REQUIRED", "Sign-in required.", 401).description(), "Sign-in required.",
                    "server text");
        check.equal(Words::hasTable("ko") ? "yes" : "no", "yes", "Korean");
        check.equal(Words::hasTable("en") ? "yes" : "no", "yes", "English");
        check.equal(Words::hasTable("ja") ? "yes" : "no", "no", "a table of one number");
        check.equal(Words::hasTable("de") ? "yes" : "no", "no", "no table");
        check.finish();
      },
      ::testing::ExitedWithCode(0), "");
}

// L removes the context from a text, while translate returns its input unchanged, "@@" included.
// The Korean file is there to show that it is not read.
TEST_F(WordsProcess, KoreanShowsTextsAsWritten) {
  QSettings().setValue(Words::key, "ko");
  writeFile(bundle.path() + "/Core/ko.json", R"({"보기@@지난 판": "not used"})");
  EXPECT_EXIT(
      {
        ProcessCheck check;
        check.equal(Words::lang(), "ko", "lang");
        check.equal(Words::locale().name(), "ko_KR", "locale");
        check.equal(Words::tableText().value_or("<none>"), "<none>", "tableText");
        check.equal(L("보기@@지난 판"), "보기", "L with context");
        check.equal(L("다이어그램 {0}개: {1}", 3, "모델"), "다이어그램 3개: 모델", "L filled");
        check.equal(Words::translate("보기@@지난 판"), "보기@@지난 판", "translate");
        check.equal(Words::privacyURL(), "https://kestrova.app/privacy.html", "privacyURL");
        check.finish();
      },
      ::testing::ExitedWithCode(0), "");
}

// One number makes the whole table unusable for lookups, so both L and translate show the Korean
// text. tableText still returns the file as it was read, and spoken answers "de" because the file
// is present.
TEST_F(WordsProcess, TableWithANumberValueIsIgnoredButHandedOn) {
  QSettings().setValue(Words::key, "de");
  const QByteArray text = R"({"보기": "Ansicht", "열기 {0}": "Öffnen {0}", "n": 1})";
  writeFile(bundle.path() + "/de.json", text);
  EXPECT_EXIT(
      {
        ProcessCheck check;
        check.equal(Words::lang(), "de", "lang");
        check.equal(Words::spoken(), "de", "spoken: its table is there");
        check.equal(Words::tableText().value_or("<none>"), QString::fromUtf8(text), "tableText");
        check.equal(L("보기"), "보기", "L");
        check.equal(Words::translate("열기 x"), "열기 x", "translate");
        check.finish();
      },
      ::testing::ExitedWithCode(0), "");
}

// The variables take the place of a user's system settings. Italian is not offered, so the second
// entry, de_CH, decides; the locale is the one that belongs to "de", which is de_DE and not the
// Swiss one.
TEST_F(WordsProcess, SystemLanguagesDecideWhenNothingIsChosen) {
  const QByteArray oldLanguage = qgetenv("LANGUAGE");
  const QByteArray oldAll = qgetenv("LC_ALL");
  qputenv("LANGUAGE", "it:de_CH");
  qputenv("LC_ALL", "it_IT.UTF-8");
  EXPECT_EXIT(
      {
        ProcessCheck check;
        check.equal(Words::choice(), "system", "choice");
        check.equal(Words::lang(), "de", "lang");
        check.equal(Words::locale().name(), "de_DE", "locale");
        // Without a German table every text shows as written: the server is asked for Korean.
        check.equal(Words::spoken(), "ko", "spoken");
        check.finish();
      },
      ::testing::ExitedWithCode(0), "");
  // The environment belongs to the process and not to the fixture, so both variables get their
  // former state back here. A failed EXPECT_EXIT does not end the test, so this is reached in that
  // case too.
  for (const auto& [name, old] : {std::pair{"LANGUAGE", oldLanguage}, std::pair{"LC_ALL", oldAll}}) {
    if (old.isNull()) qunsetenv(name);
    else qputenv(name, old);
  }
}
