/*
 * Sorts a captured exception by rethrowing it and letting the catch clauses pick by type; error
 * must not be null, as rethrowing a null exception_ptr is undefined.
 */
#include "Window/WindowError.h"

#include "Bridge/CoreEngine.h"

#include "KestrovaServer/ServerError.h"
#include "KestrovaServer/Words.h"

namespace WindowErrors {

QString describe(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const ServerError& e) {
    return e.description();
  } catch (const CoreEngine::Failure& e) {
    return e.description();
  } catch (const WindowError& e) {
    return e.text();
  } catch (...) {
  }
  // Reached when no typed clause returned; the catch-all has already swallowed the exception.
  return L(QStringLiteral("처리하지 못했습니다."));
}

QString serverCode(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const ServerError& e) {
    return e.code();
  } catch (...) {
  }
  return {};
}

} // namespace WindowErrors
