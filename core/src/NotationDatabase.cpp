// What an ER diagram holds beside tables and views: sequences, stored-procedure and trigger
// containers, result sets, REST resources, decision tables, constraints, rules and subject areas.
#include "Notation.h"

namespace kestrova::notation {

// Builds one Notation and stores it under "ERDiagram", replacing an entry already there. Tables
// and views are not among its elements; their types appear here just as targets of the uses
// connector.
void addDatabaseNotations(Registry& r) {
  Notation n;
  ElementKind sequence = element("sequence", "DBSequence", "시퀀스", "Sequence", Figure::Cylinder, 150, 64, "SEQUENCE");
  sequence.props = {{"start", 1}, {"increment", 1}};
  sequence.edit = "sequence";
  ElementKind procedures = element("procedures", "DBStoredProcedureContainer", "저장 프로시저", "Stored Procedures",
                                   Figure::Listing, 200, 80, "PROCEDURES");
  // members names the type of the children, not of the container: DBStoredProcedure inside a
  // DBStoredProcedureContainer.
  procedures.members = {"DBStoredProcedure"};
  procedures.edit = "procedures";
  ElementKind triggers = element("triggers", "DBTriggerContainer", "트리거", "Triggers", Figure::Listing, 200, 80, "TRIGGERS");
  triggers.members = {"DBTrigger"};
  triggers.edit = "triggers";
  ElementKind resultSet = element("result-set", "DBStoredProcedureResultSet", "결과 집합", "Result Set", Figure::Listing,
                                  200, 80, "RESULT_SET");
  resultSet.members = {"DBColumn"};
  ElementKind rest = element("rest", "RestResource", "REST 리소스", "REST Resource", Figure::Listing, 220, 70, "resource");
  rest.props = {{"method", "GET"}, {"uri", "/"}, {"summary", ""}};
  rest.edit = "rest";
  ElementKind decision = element("decision-table", "DecisionTable", "결정 테이블", "Decision Table", Figure::Listing, 240, 90, "DecisionTable");
  // The starting table agrees in size: one condition plus one action gives two rows of cells, and
  // one rule gives one entry per row. A change to one of these lists needs the matching change in
  // cells. Json::array is spelled out because a bare braced list is read as an object when its
  // items are pairs that begin with a string.
  decision.props = {{"conditions", Json::array({"Condition"})}, {"actions", Json::array({"Action"})},
                    {"rules", Json::array({"Rule1"})}, {"cells", Json::array({Json::array({""}), Json::array({""})})}};
  decision.edit = "decisionTable";
  ElementKind constraint = element("constraint", "DBConstraint", "제약 조건", "Constraint", Figure::Box, 200, 50, "CONSTRAINT");
  constraint.props = {{"expression", ""}};
  constraint.variant = "constraint";
  constraint.edit = "constraint";
  ElementKind rule = element("rule", "BusinessRule", "업무 규칙", "Business Rule", Figure::Document, 200, 80, "Rule");
  rule.props = {{"text", ""}};
  rule.edit = "ruleText";
  ElementKind area = element("area", "SubjectArea", "주제 영역", "Subject Area", Figure::Box, 480, 320, "AREA");
  area.area = true;
  n.elements = {sequence, procedures, triggers, resultSet, rest, decision, constraint, rule, area};

  // A result set stands in both lists, so it can use a table and be used by a procedure container.
  // A sequence can be used but starts no connector, and a subject area is in neither list.
  ConnectorKind uses = connector("uses", "DBDependency", "사용", "Uses",
                                 {"DBStoredProcedureContainer", "DBTriggerContainer", "RestResource", "DecisionTable",
                                  "DBConstraint", "BusinessRule", "DBStoredProcedureResultSet"},
                                 {"DBTable", "DBView", "DBSequence", "DBStoredProcedureResultSet"});
  uses.dashed = true;
  n.connectors = {uses};
  r["ERDiagram"] = n;
}

} // namespace kestrova::notation
