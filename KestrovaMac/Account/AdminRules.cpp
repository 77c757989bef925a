/*
 * Turns the sheet's search state into request paths and the server's JSON into plain values the
 * widgets can show. Nothing here keeps state or throws for a missing field: absent or mistyped
 * parts fall back to defaults. The sheet asks with membersPath(), reads the reply with page() and
 * uses lastPage() to recover from a page that no longer exists.
 */
#include "Account/AdminRules.h"

#include "Views/QueryEscape.h"
#include "Views/FileList.h"
#include "Views/Ago.h"

#include "KestrovaServer/Words.h"

namespace AdminRules {

QString membersPath(const QString& query, const QString& status, int offset) {
  QString path = QStringLiteral("/admin/members?limit=%1&offset=%2").arg(pageSize).arg(offset);
  // Appended after the arg() calls, so percent signs in the escaped text cannot be taken for
  // placeholders.
  if (!query.isEmpty()) path += QStringLiteral("&q=") + esc(std::optional<QString>(query));
  if (!status.isEmpty()) path += QStringLiteral("&status=") + esc(std::optional<QString>(status));
  return path;
}

QString pickerPath(const QString& query) {
  QString path = QStringLiteral("/admin/members?status=ACTIVE&limit=8");
  if (!query.isEmpty()) path += QStringLiteral("&q=") + esc(std::optional<QString>(query));
  return path;
}

Page page(const nlohmann::json& reply) {
  Page out;
  if (!reply.is_object()) return out;
  if (const auto it = reply.find("items"); it != reply.end() && it->is_array())
    for (const auto& item : *it)
      if (item.is_object()) out.items.push_back(item);
  const auto total = reply.find("total");
  // The fallback counts the items kept above, so entries that are not objects are left out of it.
  out.total = total != reply.end() && total->is_number_integer() ? total->get<int>() : int(out.items.size());
  if (const auto it = reply.find("counts"); it != reply.end() && it->is_object())
    for (const auto& [key, value] : it->items())
      if (value.is_number_integer()) out.counts.insert(QString::fromStdString(key), value.get<int>());
  return out;
}

// Happens when the list shrinks under the reader. At offset 40 with 40 members left, the page is
// empty and (40 - 1) / 20 * 20 gives 20, the start of the last full page. Subtracting 1 matters:
// 40 / 20 * 20 would give the same empty page again.
std::optional<int> lastPage(int offset, int total, bool empty) {
  if (!empty || offset <= 0 || total <= 0) return std::nullopt;
  return std::max(0, (total - 1) / pageSize * pageSize);
}

QString summary(const QMap<QString, int>& overall, int inviteTotal) {
  // The total adds up every status, including those not named in the line, so it can exceed active
  // plus locked.
  qint64 all = 0;
  for (const int n : overall) all += n;
  QStringList parts{L(QStringLiteral("회원 {0}명"), all), L(QStringLiteral("사용 {0}"), qint64(overall.value(QStringLiteral("ACTIVE"))))};
  if (overall.value(QStringLiteral("LOCKED")) > 0)
    parts.append(L(QStringLiteral("잠김 {0}"), qint64(overall.value(QStringLiteral("LOCKED")))));
  parts.append(L(QStringLiteral("초대 {0}건"), qint64(inviteTotal)));
  return parts.join(QStringLiteral(" · "));
}

// Being used is tested before expiry, so an invite that was redeemed and has since passed its date
// still reads as used. An expiry that is missing or cannot be read never counts as expired and
// leaves the state at its default, valid.
InviteTexts invite(const nlohmann::json& record, const QDateTime& now) {
  InviteTexts t;
  const auto email = looseText(record, "email");
  const auto expires = looseText(record, "expiresOn");
  const auto usedByLogin = looseText(record, "usedByLogin");
  const auto when = [](const std::optional<QString>& date) { return stamp(date); };
  t.addressed = email.has_value();
  t.title = email.value_or(L(QStringLiteral("받을 사람 지정 안 함")));
  const QString issuer = looseText(record, "issuedByLogin").value_or(looseText(record, "issuedBy").value_or(QString()));
  t.issued = L(QStringLiteral("{0} 발급 · {1}"), when(looseText(record, "issuedOn")), issuer);
  const auto expiry = expires ? FileList::date(*expires) : std::nullopt;
  if (looseText(record, "usedBy")) {
    t.state = InviteTexts::State::used;
    t.symbol = QStringLiteral("checkmark");
    t.pill = L(QStringLiteral("가입함"));
    // The login is named only when it adds something: when the invite had no e-mail or was
    // redeemed under a different login.
    t.detail = usedByLogin && (!email || *email != *usedByLogin)
                   ? L(QStringLiteral("{0} · {1} 가입"), *usedByLogin, when(looseText(record, "usedOn")))
                   : L(QStringLiteral("{0} 가입"), when(looseText(record, "usedOn")));
  } else if (expiry && *expiry < now) {
    t.state = InviteTexts::State::expired;
    t.symbol = QStringLiteral("clock");
    t.pill = L(QStringLiteral("만료"));
    t.detail = L(QStringLiteral("{0} 만료"), when(expires));
  } else {
    t.symbol = QStringLiteral("ticket");
    t.pill = L(QStringLiteral("유효"));
    t.detail = L(QStringLiteral("{0} 까지"), when(expires));
  }
  return t;
}

} // namespace AdminRules
