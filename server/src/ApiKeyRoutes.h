#pragma once
// Personal API keys: GET/POST /apikeys, PUT/DELETE /apikeys/{keyId} for the member's own keys
// (another member's key is 404), and the open key sign-in POST /auth/key.
//
// A key sign-in carries {keyId, clientKey, time, nonce, signature}: the key's ECDSA P-256
// signature (r || s, base64) over Wire::keySignInMessage of the four others. It is checked like a
// password login (paced by address and key, a time window, a nonce not seen before) and every
// failure answers the same 401 KEY_INVALID; it is answered like a login, and the session keeps
// the key it was opened with.
#include "Routes.h"

namespace server {

Result listApiKeys(App& app, Call& call);
Result addApiKey(App& app, Call& call);
Result renameApiKey(App& app, Call& call);
Result revokeApiKey(App& app, Call& call);
Result keyLogIn(App& app, Call& call);

} // namespace server
