#pragma once
// Administrators' routes (the route table lets only administrators in):
// GET /admin/members?q&status&limit&offset, PATCH /admin/members/{id} {status},
// POST /admin/members/{id}/password -> {temporaryPassword}, GET /admin/invites?limit&offset,
// GET/POST /admin/ai/providers, PUT/DELETE /admin/ai/providers/{id}, PUT /admin/ai/providers/{id}/grants.
#include "Routes.h"

namespace server {

Result adminMembers(App& app, Call& call);
Result adminSetMember(App& app, Call& call);
Result adminResetPassword(App& app, Call& call);
Result adminInvites(App& app, Call& call);
Result adminProviders(App& app, Call& call);
Result adminAddProvider(App& app, Call& call);
Result adminPutProvider(App& app, Call& call);
Result adminDeleteProvider(App& app, Call& call);
Result adminGrantProvider(App& app, Call& call);

// A paging or count value of the query: `fallback` when absent, 400 BAD_REQUEST outside
// [least, most].
std::int64_t queryNumber(const Call& call, std::string_view name, std::int64_t fallback, std::int64_t least,
                         std::int64_t most);

} // namespace server
