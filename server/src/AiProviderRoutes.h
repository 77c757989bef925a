#pragma once
// The assistant's provider routes: GET /ai/providers {granted, mine}; POST /ai/providers; PUT and
// DELETE /ai/providers/{id} for the member's own (another's id is 404); GET /ai/federation.
#include "AiProviders.h"
#include "Routes.h"

namespace server {

Result listAiProviders(App& app, Call& call);
Result addAiProvider(App& app, Call& call);
Result putAiProvider(App& app, Call& call);
Result deleteAiProvider(App& app, Call& call);
Result aiFederation(App& app, Call& call);

// A save body read and checked for a member's own provider (AI_PROVIDER_INVALID,
// AI_ADDRESS_REFUSED).
ProviderInput ownProviderInput(const nlohmann::json& body, const Options& options);

} // namespace server
