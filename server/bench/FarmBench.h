#pragma once
// scripts/bench server --store pg: several kestrova-server processes on one database of the
// throwaway PostgreSQL (tests/sql/start-databases.sh, KESTROVA_TEST_PG_PORT). Prints
// server.pg_sealed_rps (sealed GET /auth/me from 16 clients spread over two processes),
// server.pg_ops_per_s_1, _2 and _4 (edits per second of 16 clients, each on a project of its own,
// spread over 1, 2 and 4 processes) and server.pg_fanout_ms_p50 and _p99 (from the sending of an
// edit to one process to the arrival of its change at live sockets on the other).
#include <string>

namespace benchfarm {

int run(const std::string& serverBinary);

} // namespace benchfarm
