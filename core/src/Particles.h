#pragma once
// Korean particles that depend on the word before them. Texts are written with both forms
// ("{0}을(를)", "{0}(으)로"), and the filled text gets the one form that fits the word's last
// syllable, as a person would write it. Shared by the core's texts and the application's.
#include <string>

namespace kestrova {

// How a word ends when read aloud, which is all a particle depends on.
enum class Ending {
  unknown,   // no Hangul, digit or Latin letter to go by: the text stays as written
  vowel,     // no final consonant: 사과, 2, "user", "ID"
  rieul,     // final ㄹ: 테이블, 1, 7, 8, "table", "SQL"
  consonant, // any other final consonant: 컬럼, 0, 3, 6, "column", "name"
};

// The ending of the UTF-8 text's last word, looking past closing quotes, brackets and spaces.
Ending endingOf(const std::string& text);

// The text with every two-form particle (이(가), 을(를), 은(는), 과(와), (으)로, either order)
// replaced by the form that fits the word before it; unknown endings keep both forms.
std::string withParticles(const std::string& text);

} // namespace kestrova
