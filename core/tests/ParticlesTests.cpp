/*
 * Checks how Korean particles written in both forms, such as 을(를), are settled by the word before
 * them. endingOf sorts a word into vowel, consonant or ㄹ, and withParticles uses that kind of
 * ending to pick one form. The tests go from single words to whole sentences, and then to texts
 * that L fills in first, where the word is not known until the placeholder is replaced.
 */
#include "Particles.h"
#include "Words.h"

#include <gtest/gtest.h>

using namespace kestrova;

namespace {

// A word, the ending it must be given, and the word as it must read with each particle.
struct Case {
  const char* word;
  Ending ending;
  const char* subject;  // 이/가
  const char* object;   // 을/를
  const char* topic;    // 은/는
  const char* with;     // 과/와
  const char* towards;  // (으)로
};

} // namespace

// Each word with every particle: Hangul by its final consonant (ㄹ apart for (으)로), digits as
// read aloud, short capitals letter by letter, other Latin words by their sound.
TEST(Particles, FollowTheWordsLastSyllable) {
  // Examples of the reading: 0 is 영 and ends in a consonant, COLUMN1 ends in 일 and so in ㄹ, 255
  // ends in 오, a vowel. "name" ends in a vowel letter but sounds like 네임, so it counts as a
  // consonant.
  const Case cases[] = {
      {"사과", Ending::vowel, "사과가", "사과를", "사과는", "사과와", "사과로"},
      {"속성", Ending::consonant, "속성이", "속성을", "속성은", "속성과", "속성으로"},
      {"테이블", Ending::rieul, "테이블이", "테이블을", "테이블은", "테이블과", "테이블로"},
      {"컬럼", Ending::consonant, "컬럼이", "컬럼을", "컬럼은", "컬럼과", "컬럼으로"},
      {"0", Ending::consonant, "0이", "0을", "0은", "0과", "0으로"},
      {"COLUMN1", Ending::rieul, "COLUMN1이", "COLUMN1을", "COLUMN1은", "COLUMN1과", "COLUMN1로"},
      {"2", Ending::vowel, "2가", "2를", "2는", "2와", "2로"},
      {"3", Ending::consonant, "3이", "3을", "3은", "3과", "3으로"},
      {"255", Ending::vowel, "255가", "255를", "255는", "255와", "255로"},
      {"6", Ending::consonant, "6이", "6을", "6은", "6과", "6으로"},
      {"7", Ending::rieul, "7이", "7을", "7은", "7과", "7로"},
      {"10", Ending::consonant, "10이", "10을", "10은", "10과", "10으로"},
      {"SQL", Ending::rieul, "SQL이", "SQL을", "SQL은", "SQL과", "SQL로"},
      {"ID", Ending::vowel, "ID가", "ID를", "ID는", "ID와", "ID로"},
      {"PKM", Ending::consonant, "PKM이", "PKM을", "PKM은", "PKM과", "PKM으로"},
      {"table", Ending::rieul, "table이", "table을", "table은", "table과", "table로"},
      {"users", Ending::vowel, "users가", "users를", "users는", "users와", "users로"},
      {"Column", Ending::consonant, "Column이", "Column을", "Column은", "Column과", "Column으로"},
      {"name", Ending::consonant, "name이", "name을", "name은", "name과", "name으로"},
      {"String", Ending::consonant, "String이", "String을", "String은", "String과", "String으로"},
      {"ORDERS", Ending::vowel, "ORDERS가", "ORDERS를", "ORDERS는", "ORDERS와", "ORDERS로"},
  };
  for (const Case& c : cases) {
    const std::string w = c.word;
    // The ending is checked apart from the particles, which shows whether a failure lies in
    // reading the word or in choosing the form.
    EXPECT_EQ(endingOf(w), c.ending) << w;
    EXPECT_EQ(withParticles(w + "이(가)"), c.subject) << w;
    // Both written orders, 이(가) and 가(이), must give the same result.
    EXPECT_EQ(withParticles(w + "가(이)"), c.subject) << w;
    EXPECT_EQ(withParticles(w + "을(를)"), c.object) << w;
    EXPECT_EQ(withParticles(w + "를(을)"), c.object) << w;
    EXPECT_EQ(withParticles(w + "은(는)"), c.topic) << w;
    EXPECT_EQ(withParticles(w + "는(은)"), c.topic) << w;
    EXPECT_EQ(withParticles(w + "과(와)"), c.with) << w;
    EXPECT_EQ(withParticles(w + "와(과)"), c.with) << w;
    // The one particle where ㄹ goes with the vowels: 테이블로, but 컬럼으로.
    EXPECT_EQ(withParticles(w + "(으)로"), c.towards) << w;
  }
}

// The word is found past quotes, brackets and spaces; a text the rule cannot read stays as written.
TEST(Particles, LookPastQuotesAndKeepWhatCannotBeRead) {
  // In VARCHAR(255)(으)로 the closing bracket is skipped and 255 decides. An empty 「」 or a particle
  // at the start has no word to go by, and (이름 없음) is a bracket but no particle.
  const std::pair<const char*, const char*> cases[] = {
      {"「주문」을(를) 지웠습니다", "「주문」을 지웠습니다"},
      {"「고객」을(를) 지웠습니다", "「고객」을 지웠습니다"},
      {"「사용자」을(를) 지웠습니다", "「사용자」를 지웠습니다"},
      {"컬럼 COLUMN1 을(를) 지울까요?", "컬럼 COLUMN1 을 지울까요?"},
      {"VARCHAR(255)(으)로 만들었습니다", "VARCHAR(255)로 만들었습니다"},
      {"'email' 이(가) 가리키는 테이블", "'email' 이 가리키는 테이블"},
      {"A에서 다이어그램(으)로 이동", "A에서 다이어그램으로 이동"},
      {"주문(으)로, 고객(으)로, 파일(으)로", "주문으로, 고객으로, 파일로"},
      {"漢字을(를)", "漢字을(를)"},
      {"「」을(를)", "「」을(를)"},
      {"을(를) 앞에 말이 없음", "을(를) 앞에 말이 없음"},
      {"(이름 없음)", "(이름 없음)"},
      {"괄호 없는 글", "괄호 없는 글"},
  };
  for (const auto& [written, settled] : cases) EXPECT_EQ(withParticles(written), settled) << written;
}

// The core's texts come out settled once their placeholders are filled.
TEST(Particles, SettleTheCoresFilledTexts) {
  // L takes no table as an argument, so the table is set here first. With an empty one the texts
  // come out as they are written in the call.
  setWordTable(Json::object());
  EXPECT_EQ(L("「{0}」은(는) {1}이(가) 아닙니다", {"주문", "테이블"}), "「주문」은 테이블이 아닙니다");
  EXPECT_EQ(L("{0}: 데이터 형식이 없어 {1}(으)로 만들었습니다", {"a.b", "INTEGER"}), "a.b: 데이터 형식이 없어 INTEGER로 만들었습니다");
  EXPECT_EQ(L("{0}: 데이터 형식이 없어 {1}(으)로 만들었습니다", {"a.b", "VARCHAR(255)"}),
            "a.b: 데이터 형식이 없어 VARCHAR(255)로 만들었습니다");
}
