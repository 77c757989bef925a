#pragma once
// The application's word tables (Core/<lang>.json beside the executable, as the application ships
// them), read by the server so that its own texts answer in the member's language too.
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace server {

// The translation of a Korean source text in the table of lang ("en", "ja", "zh-Hant", …); none
// when lang is Korean, the table is missing or lacks the text. Tables are read once, on first use.
std::optional<std::string> translated(std::string_view lang, const std::string& korean);
// The Korean text in lang (the text itself where there is no translation), its {0}, {1}, …
// filled from args.
std::string inLanguage(std::string_view lang, const std::string& korean, std::initializer_list<std::string> args);

} // namespace server
