#pragma once
// The member-facing text of each error code, in Korean (the default) or English.
#include <string>
#include <string_view>

namespace server {

enum class Lang { ko, en };

// Korean unless the request's Accept-Language names another language first.
Lang langOf(std::string_view acceptLanguage);
std::string message(std::string_view code, Lang lang);

} // namespace server
