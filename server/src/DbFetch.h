#pragma once
// POST /db/ddl: the server reads a live database's table structure for a member, as DDL, with the
// database's own dump tool (pg_dump --schema-only, mariadb-dump --no-data), and answers it with
// the tool's name and version and the number of tables the native core reads in it. Off unless
// the operator lists the hosts or networks it may connect to (--db-fetch-allow).
#include "Routes.h"

namespace server {

Result fetchDdl(App& app, Call& call);

} // namespace server
