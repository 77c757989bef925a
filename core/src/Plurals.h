#pragma once
// Word forms that follow a count. A translation writes "{0} {0|file|files}": the placeholder
// {N|one|other} becomes the form that argument N's count takes in the table's language (French
// and Brazilian Portuguese say "0 fichier", English "0 files"; Japanese, Chinese and Vietnamese
// have one form). Shared by the core's texts, the application's and the server's.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

// The parts of a placeholder's inside "N|forms"; false for anything else (a plain "{N}" too).
bool pluralPlaceholder(std::string_view inside, std::size_t& index, std::string_view& forms);

// The form of forms ("one|other") that the count's text takes in lang ("en", "fr", "pt-BR", ...).
// A text that is no whole number takes the last form.
std::string pluralForm(std::string_view lang, std::string_view count, std::string_view forms);

// text with {0}, {1}, ... replaced by args and {N|one|other} by the form argument N's count takes
// in lang; a brace that names no given argument stays as written.
std::string fillIn(std::string_view lang, const std::string& text, const std::vector<std::string>& args);

} // namespace kestrova
