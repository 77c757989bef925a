#pragma once
// The window's own failures (file reads and writes), and the one rule that turns any failure a
// window command meets into the text it shows.
#include <QString>

#include <exception>
#include <stdexcept>

class WindowError : public std::runtime_error {
public:
  explicit WindowError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
  const QString& text() const { return text_; }

private:
  QString text_;
};

namespace WindowErrors {

// The failure's own user text: a server error's description, the core's message, a file error's
// text; anything else "처리하지 못했습니다.".
QString describe(std::exception_ptr error);
// The server's error code ("NOT_FOUND", ...), or "" when the failure is no server error.
QString serverCode(std::exception_ptr error);

} // namespace WindowErrors
