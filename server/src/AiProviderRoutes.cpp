/*
 * Serves the routes through which a member lists, adds, replaces and deletes assistant providers.
 * A save body first goes through ownProviderInput, which checks it field by field and throws
 * ApiError at the first bad one, so AiProviders is handed a filled ProviderInput. The handlers
 * pass the calling member's id along with the request, and a false answer from the store becomes a
 * 404.
 */
#include "AiProviderRoutes.h"

#include "ApiError.h"
#include "App.h"
#include "HttpChatProvider.h"

namespace server {
namespace {

constexpr std::size_t nameChars = 100;
constexpr std::size_t modelChars = 200;
constexpr std::size_t addressBytes = 2'048;
constexpr std::size_t keyBytes = 4'096;
constexpr std::size_t idBytes = 200;

ApiError invalid() { return ApiError(400, "AI_PROVIDER_INVALID"); }

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): "é" is the two bytes C3 A9
// and counts as 1.
std::size_t points(const std::string& text) {
  std::size_t n = 0;
  for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

bool blank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

// Reads a required string: missing, of another type, blank or too long all end in the same 400.
// The text is returned as sent, with outer spaces kept.
std::string field(const nlohmann::json& body, const char* key, std::size_t mostChars) {
  const auto it = body.find(key);
  if (it == body.end() || !it->is_string()) throw invalid();
  const std::string text = *it;
  if (blank(text) || points(text) > mostChars) throw invalid();
  return text;
}

FederationIds federationOf(const nlohmann::json& f) {
  if (!f.is_object()) throw invalid();
  FederationIds ids{field(f, "organizationId", idBytes), field(f, "serviceAccountId", idBytes),
                    field(f, "federationRuleId", idBytes), {}};
  const auto ws = f.find("workspaceId");
  if (ws != f.end() && !ws->is_null()) {
    if (!ws->is_string() || points(*ws) > idBytes) throw invalid();
    // A blank workspace id is treated like a missing one and leaves the field empty, which the
    // store writes as NULL.
    if (!blank(*ws)) ids.workspaceId = *ws;
  }
  return ids;
}

} // namespace

ProviderInput ownProviderInput(const nlohmann::json& body, const Options& options) {
  ProviderInput in;
  in.name = field(body, "name", nameChars);
  in.model = field(body, "model", modelChars);
  const auto base = body.find("baseUrl");
  if (base == body.end() || !base->is_string() || base->get_ref<const std::string&>().size() > addressBytes) throw invalid();
  in.baseUrl = *base;
  const auto url = parseProviderUrl(in.baseUrl);
  // Plain http only to this machine, which a member's provider may use only where allowed.
  if (!url || AddressRule::outward(options.aiAllowHosts).refusesOutright(url->host)) throw ApiError(400, "AI_ADDRESS_REFUSED");
  const auto enabled = body.find("enabled");
  if (enabled != body.end() && !enabled->is_null()) {
    if (!enabled->is_boolean()) throw invalid();
    in.enabled = *enabled;
  }
  const auto federation = body.find("federation");
  if (federation != body.end() && !federation->is_null()) in.federation = federationOf(*federation);
  const auto key = body.find("apiKey");
  // The key has three cases: left out, keyChange stays as ProviderInput sets it; null, the stored
  // key is to be cleared; a string, it is to be replaced.
  if (key != body.end()) {
    if (key->is_null()) {
      in.keyChange = ProviderInput::Key::clear;
    } else {
      if (!key->is_string()) throw invalid();
      in.key = *key;
      // The key goes into a request header: printable ASCII only, so it can never end the header.
      if (in.key.empty() || in.key.size() > keyBytes ||
          in.key.find_first_not_of(" !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"
                                   "abcdefghijklmnopqrstuvwxyz{|}~") != std::string::npos ||
          blank(in.key)) {
        throw invalid();
      }
      in.keyChange = ProviderInput::Key::set;
    }
  }
  return in;
}

Result listAiProviders(App& app, Call& call) { return {200, app.aiProviders().list(call.member->id)}; }

Result addAiProvider(App& app, Call& call) {
  const ProviderInput in = ownProviderInput(call.object(), app.options());
  return {200, {{"providerId", app.aiProviders().create(call.member->id, in)}}};
}

// The body replaces the provider's settings as a whole, so the required fields must be sent again.
// It is checked before the id is looked up, so a bad body answers 400 even for an unknown id.
Result putAiProvider(App& app, Call& call) {
  const ProviderInput in = ownProviderInput(call.object(), app.options());
  if (!app.aiProviders().update(call.member->id, call.params[0], in)) throw ApiError(404, "NOT_FOUND");
  return {200, {{"providerId", call.params[0]}}};
}

Result deleteAiProvider(App& app, Call& call) {
  if (!app.aiProviders().remove(call.member->id, call.params[0])) throw ApiError(404, "NOT_FOUND");
  return {200, nlohmann::json::object()};
}

Result aiFederation(App& app, Call& call) { return {200, app.federation().info(call.member->id)}; }

} // namespace server
