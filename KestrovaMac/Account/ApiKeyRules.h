#pragma once
// The rules of the API keys sheet that need no widgets: how a key record reads, how many keys are
// live, the command-line client's account name for a key, and the set-up lines offered for it.
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace ApiKeyRules {

// A key record's texts. state: the record's "state" text, else "active".
struct KeyTexts {
  QString state;
  QString pill;
  bool active = true;
  bool revoked = false;
  QString scope;
  QString projects;
  QString expiry;
};
KeyTexts texts(const nlohmann::json& key);

// Records whose "state" is not "revoked" (no state counts as live).
int live(const std::vector<nlohmann::json>& keys);

// The key list of a GET /apikeys reply: its items when every one is an object, else none; max 20
// unless the reply holds an integer.
struct KeyList {
  std::vector<nlohmann::json> items;
  int max = 20;
};
KeyList list(const nlohmann::json& reply);

// The command-line client's account name for a key: the name lower-cased, runs of anything but
// a-z 0-9 - . _ @ as one "-", leading non-alphanumerics and trailing "-"/"." dropped, at most 64
// characters; "kestrova-" + the key id's last six characters when nothing is left.
QString cliAccountName(const QString& name, const QString& keyId);

// The server address without one trailing "/".
QString base(const QString& server);

// What the client feed (/download/cli/latest.json) says; only a feed whose "file" is a string
// counts. Digests are kept only when they are 64 lower-case hex digits.
struct CliFeed {
  QString file;
  std::optional<QString> installSha256;
  std::optional<QString> sha256;
};
std::optional<CliFeed> feed(const nlohmann::json& reply);

// The feed's address, or none when the server is neither https nor http on this computer: set-up
// lines run what they download, so they are offered only over a transport that can be trusted.
std::optional<QString> feedAddress(const QString& server);

struct CliStep {
  QString label;
  QString line;
  QString id;
};
// The set-up steps of a made key. A line that runs a download first checks it against the feed's
// digest; a step whose digest the feed lacks is left out. Every line starts with a space so that a
// shell keeps it out of its history.
QList<CliStep> cliSteps(const QString& name, const QString& keyId, const QString& server, const CliFeed& feed);
// The text that sets the client's environment, each line starting with a space.
QString environment(const QString& server, const QString& token);

} // namespace ApiKeyRules
