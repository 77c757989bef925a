#pragma once
// The new-password rules of the change-password sheet, as plain functions.
#include <QList>
#include <QString>

namespace PasswordRules {

struct Rule {
  bool ok = false;
  QString text;
};

inline constexpr int shortest = 10;
inline constexpr int longest = 128;

// User-perceived characters (grapheme clusters): a letter with a combining mark counts once.
int characters(const QString& text);
// The length rule, then the match rule.
QList<Rule> rules(const QString& next, const QString& next2);
// The change button: a current password, every rule holding, no request running.
bool canChange(const QString& current, const QString& next, const QString& next2, bool busy);

} // namespace PasswordRules
