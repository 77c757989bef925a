#pragma once
// The login figures of kestrova-server-bench against a running server on a loopback port (see
// ServerBench.cpp for what each measures).

namespace benchlogin {

// Signs the bench member in once from each of its own addresses, before any flood.
void signInFromMemberAddresses(int port);
double loginUnderFloodMs(int port);
double loginUnderSpreadFloodMs(int port);
double loginBehindGuesserMs(int port);

} // namespace benchlogin
