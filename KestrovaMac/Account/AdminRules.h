#pragma once
// The administrators' sheet's rules that need no widgets: the request paths, how the replies read,
// the header's summary and how an invite reads.
#include "Account/LooseRecord.h"

#include <QDateTime>
#include <QMap>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace AdminRules {

inline constexpr int pageSize = 20;

// "/admin/members?limit=20&offset=N[&q=…][&status=…]".
QString membersPath(const QString& query, const QString& status, int offset);
// The picker's search: the first eight active members, matching the text when there is one.
QString pickerPath(const QString& query);

// A page of a members or invites reply: the items (objects only), the total (the page's length
// when the reply has none) and, for members, the counts per status.
struct Page {
  std::vector<nlohmann::json> items;
  int total = 0;
  QMap<QString, int> counts;
};
Page page(const nlohmann::json& reply);
// The offset to load instead when a page came back empty past the end; none to stay.
std::optional<int> lastPage(int offset, int total, bool empty);

// "회원 13명 · 사용 10 · 잠김 2 · 초대 3건".
QString summary(const QMap<QString, int>& overall, int inviteTotal);


// How one invite reads in the list.
struct InviteTexts {
  enum class State { used, expired, valid } state = State::valid;
  QString symbol;
  QString pill;
  QString title;  // the e-mail, or none given
  bool addressed = false;
  QString issued; // "{issued} 발급 · {issuer}"
  QString detail;
};
InviteTexts invite(const nlohmann::json& record, const QDateTime& now = QDateTime::currentDateTimeUtc());

} // namespace AdminRules
