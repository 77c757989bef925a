#pragma once
// The network side of the live and notice sockets (Beast WebSockets over plain TCP or TLS).
//
// An upgrade whose cookie, session or rights do not pass is accepted and closed at once with
// 1008, the code after which clients stop for good. A member over the socket limit gets an HTTP
// 429 instead of the upgrade: the client sees a socket that never opened and backs off (and falls
// back to polling), where an accepted-then-closed socket would be retried every half second.
//
// Frames are sealed with the session's key and numbered per direction from 0. A frame from the
// client that does not open at its position closes that socket with 4002. Outgoing messages wait
// in a queue bounded by bytes; a reader that lets it overflow is closed with 1013 and comes back
// to catch up. A socket silent for longer than the idle limit is dropped.
#include "App.h"
#include "Routes.h"

#include <boost/asio/awaitable.hpp>

#include <atomic>

namespace server {

// Serves one upgrade request for a socket path on its connection's strand, until the socket
// closes. Takes the stream over.
template <class Stream>
boost::asio::awaitable<void> runSocket(App& app, Stream stream, HttpRequest request, const std::atomic<bool>& stopping);

} // namespace server
