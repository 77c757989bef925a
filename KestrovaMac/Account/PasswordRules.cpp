/*
 * Judges a new password by its length and by whether its two entries match, and decides from that
 * whether the change may be sent.
 */
#include "Account/PasswordRules.h"

#include "KestrovaServer/Words.h"

#include <QTextBoundaryFinder>

namespace PasswordRules {

int characters(const QString& text) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  // toNextBoundary() returns -1 once no boundary is left, so empty text counts as 0.
  int count = 0;
  while (finder.toNextBoundary() > 0) ++count;
  return count;
}

QList<Rule> rules(const QString& next, const QString& next2) {
  const int n = characters(next);
  return {{n >= shortest && n <= longest, L(QStringLiteral("10자 이상(문장도 됩니다)"))},
          {!next2.isEmpty() && next2 == next, L(QStringLiteral("새 비밀번호 두 칸이 같음"))}};
}

bool canChange(const QString& current, const QString& next, const QString& next2, bool busy) {
  if (busy || current.isEmpty()) return false;
  for (const Rule& rule : rules(next, next2))
    if (!rule.ok) return false;
  return true;
}

} // namespace PasswordRules
