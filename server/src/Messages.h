#pragma once
// The member-facing text of each error code: Korean (the default), or the member's language
// through the application's word tables, with English built in when a table lacks the text.
#include <string>
#include <string_view>

namespace server {

// The ten interface languages of the application.
enum class Lang { ko, en, ja, zhHans, zhHant, es, fr, de, ptBR, vi };

// Korean unless the request's Accept-Language names another language first; a language the
// application does not offer reads as English.
Lang langOf(std::string_view acceptLanguage);
// The language's id as the word tables name it ("ko", "zh-Hant", "pt-BR", …).
std::string_view langId(Lang lang);
std::string message(std::string_view code, Lang lang);

} // namespace server
