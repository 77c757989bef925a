#pragma once
// Read-only questions the application asks of the open project, by name, each family in its own
// file. A query answers JSON (null when it has nothing to show) and never changes the model.
#include "Session.h"

#include <map>
#include <string>
#include <string_view>

namespace kestrova {

using Query = Json (*)(const Session& session, const Json& args);
using QueryTable = std::map<std::string, Query>;

// Every query, by the name the script facade calls it with.
const QueryTable& queries();

void addInspectQueries(QueryTable& q); // QueriesInspect.cpp: inspect, children, expanded, find, forms.menu
void addColumnQueries(QueryTable& q);  // QueriesColumns.cpp: columns, fkSpec
void addDeleteQueries(QueryTable& q);  // QueriesDelete.cpp: deletePlan, diagramDeletePlan, has, compareCounts, check
void addSqlQueries(QueryTable& q);     // QueriesSql.cpp: sqlTokens, sql, openapi, forms.generate, exporter.start, exporter.next
void addSceneQueries(QueryTable& q);   // QueriesScene.cpp: scene, previewPart, file, lines, lineMenu, tools, toolHint, pickToolEnd, createRequest
void addAiQueries(QueryTable& q);      // QueriesAi.cpp: imports.aiContext, aiSuggestions, proposal, aiApplyStart/Next/Step
void addFormQueries(QueryTable& q);    // QueriesForms.cpp: forms.of, inline, inlineRow, tableSpec, lists, operationParameters, procedureParameters
void addClipboardQueries(QueryTable& q); // QueriesClipboard.cpp: clipboard.selection, tables, ddl, pasteHow, projectId
void addImportQueries(QueryTable& q);    // QueriesImports.cpp: imports.formatColors, fillOf, lineOf, fontOf, newDiagram, databases, ddl, docs.list
void addDocQueries(QueryTable& q);       // QueriesDocs.cpp: docs.gz, comparedGz, diff, picture
void addApiQueries(QueryTable& q);       // QueriesApi.cpp: imports.api, apiDocModel, apiDocLines, apiDocText
void addSpaceQueries(QueryTable& q);     // QueriesSpace.cpp: space.start, tables, carousel, layers, cards, shapeOf
void addErwinQueries(QueryTable& q);     // ErwinQueries.cpp: imports.erwinNames, erwinRead, erwinParsed, ...
void addApiSyncQueries(QueryTable& q);   // ApiSync.cpp: imports.apiSyncPlan, apiSyncMoves, apiShape

// imports.erwinRead from its argument list as text: the tree is read into plain nodes, never
// into a JSON tree (ErwinQueries.cpp).
Json readErwinText(const Session& session, std::string_view argsJson);

// A past project opened beside the current one, for comparisons (QueriesDelete.cpp: compare).
Json comparePast(const Session& session, const Model* past, const Json& args);

// Argument readers for queries: a clear refusal for a missing or mistyped argument.
std::string queryText(const Json& args, size_t i, const char* query);
std::optional<std::string> queryOptionalText(const Json& args, size_t i, const char* query);

} // namespace kestrova
