/*
 * Converts a provider between the server's JSON and an editable draft: fromRecord() reads a record
 * leniently, body() writes the save request and complete() tells whether the required fields are
 * filled. The last two branch on the kind, which fromRecord() takes from a federation object if
 * there is one and otherwise from the address through isClaude().
 */
#include "Account/ProviderDraft.h"

#include "Account/LooseRecord.h"

#include <QUrl>

namespace {
const QString claudeDomain = QStringLiteral("anthropic.com");
}

const QString ProviderDraft::claudeBase = QStringLiteral("https://api.anthropic.com");

bool isClaude(const QString& address) {
  const QUrl url(address);
  if (!url.isValid()) return false;
  const QString host = url.host().toLower();
  // The leading dot keeps out a host that merely ends in the same letters. An address typed
  // without a scheme gives QUrl an empty host and so does not match.
  return host == claudeDomain || host.endsWith(QLatin1Char('.') + claudeDomain);
}

ProviderDraft ProviderDraft::fromRecord(const nlohmann::json& record) {
  ProviderDraft d;
  d.providerId = looseText(record, "providerId");
  d.name = looseText(record, "name").value_or(QString());
  d.baseUrl = looseText(record, "baseUrl").value_or(QString());
  d.model = looseText(record, "model").value_or(QString());
  // A missing or non-boolean value yields the given default, so the string "false" under enabled
  // still reads as true.
  const auto flag = [&](const char* key, bool absent) {
    return record.is_object() && record.contains(key) && record[key].is_boolean() ? record[key].get<bool>() : absent;
  };
  d.enabled = flag("enabled", true);
  d.hasKey = flag("hasKey", false);
  if (record.is_object() && record.contains("federation") && record["federation"].is_object()) {
    const nlohmann::json& f = record["federation"];
    d.kind = ProviderKind::claudeFederation;
    d.organizationId = looseText(f, "organizationId").value_or(QString());
    d.serviceAccountId = looseText(f, "serviceAccountId").value_or(QString());
    d.federationRuleId = looseText(f, "federationRuleId").value_or(QString());
    d.workspaceId = looseText(f, "workspaceId").value_or(QString());
  } else {
    d.kind = isClaude(d.baseUrl) ? ProviderKind::claude : ProviderKind::other;
  }
  return d;
}

nlohmann::json ProviderDraft::body() const {
  nlohmann::json out = nlohmann::json::object();
  out["name"] = name.trimmed().toStdString();
  out["baseUrl"] = baseUrl.trimmed().toStdString();
  out["model"] = model.trimmed().toStdString();
  out["enabled"] = enabled;
  if (kind == ProviderKind::claudeFederation) {
    nlohmann::json f = nlohmann::json::object();
    f["organizationId"] = organizationId.trimmed().toStdString();
    f["serviceAccountId"] = serviceAccountId.trimmed().toStdString();
    f["federationRuleId"] = federationRuleId.trimmed().toStdString();
    const QString workspace = workspaceId.trimmed();
    f["workspaceId"] = workspace.isEmpty() ? nlohmann::json() : nlohmann::json(workspace.toStdString());
    out["federation"] = f;
    // A key typed before switching to federation is left out of the body, while a stored one is
    // answered with an explicit null.
    if (hasKey) out["apiKey"] = nullptr;
  } else {
    out["federation"] = nullptr;
    // With nothing typed, apiKey is absent from the body, which is distinct from the null sent
    // above.
    if (!apiKey.isEmpty()) out["apiKey"] = apiKey.toStdString();
  }
  return out;
}

// The workspace ID is not required, since body() sends a blank one as null.
bool ProviderDraft::complete() const {
  const bool base = !name.trimmed().isEmpty() && !baseUrl.trimmed().isEmpty() && !model.trimmed().isEmpty();
  if (kind != ProviderKind::claudeFederation) return base;
  return base && !organizationId.trimmed().isEmpty() && !serviceAccountId.trimmed().isEmpty() &&
         !federationRuleId.trimmed().isEmpty();
}
