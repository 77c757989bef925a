#pragma once
// An AI provider as a form edits it: a key-holding Claude provider, a Claude provider reached by
// workload-identity federation (no stored key), or an Ollama / OpenAI-compatible endpoint. The
// key is write-only: a draft made from a server record starts without one.
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

enum class ProviderKind { claude, claudeFederation, other };

struct ProviderDraft {
  // The vendor's API address that new Claude providers start from.
  static const QString claudeBase;

  std::optional<QString> providerId;
  ProviderKind kind = ProviderKind::claude;
  QString name;
  QString baseUrl = claudeBase;
  QString model;
  QString apiKey;
  bool enabled = true;
  bool hasKey = false;
  QString organizationId;
  QString serviceAccountId;
  QString federationRuleId;
  QString workspaceId;

  static ProviderDraft fromRecord(const nlohmann::json& record);
  // The body of a provider save.
  nlohmann::json body() const;
  bool complete() const;
};

// Whether the address is the Claude vendor's (its domain or a subdomain).
bool isClaude(const QString& address);
