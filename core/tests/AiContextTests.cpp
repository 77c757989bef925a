// What the assistant is told about a diagram (imports.aiContext).
#include "ModelBuilder.h"
#include "Queries.h"
#include "SampleProject.h"

#include <gtest/gtest.h>

using namespace kestrova;

namespace {

// Works on a copy of the model in a session of its own, so one call cannot affect the next.
Json contextOf(const Model& model, const std::string& diagram) {
  Session s;
  s.model() = model;
  return queries().at("imports.aiContext")(s, Json::array({diagram}));
}

// Returns the first match in row order, or an empty string when no diagram has the name.
std::string diagramNamed(const Model& m, const std::string& name) {
  for (const auto& [id, d] : m.diagrams.rows())
    if (text(d, "name") == name) return id;
  return {};
}

} // namespace

TEST(AiContext, AnErDiagramIsDescribedWithItsDdlInTheProjectsDialect) {
  const Model sample = sampleProject();
  const std::string er = diagramNamed(sample, "주문 관리");
  const Json context = contextOf(sample, er);
  // The path is copied from the answer itself. The comparison thus requires these four keys and no
  // others, without fixing what the path holds.
  EXPECT_EQ(context["diagram"], Json({{"id", er}, {"name", "주문 관리"}, {"type", "ERDiagram"}, {"path", context["diagram"]["path"]}}));
  const std::string summary = context["summary"];
  EXPECT_NE(summary.find("#### orders"), std::string::npos);
  EXPECT_EQ(context["dialect"], "postgresql");
  const std::string ddl = context["ddl"];
  EXPECT_NE(ddl.find("CREATE TABLE orders"), std::string::npos) << ddl.substr(0, 300);

  // The project's database decides the dialect; a diagram without tables has no DDL.
  ModelBuilder b("p", "Oracle");
  const std::string root = b.model("m");
  const std::string d = b.diagram("ERDiagram", "d", root);
  // The table must be placed on the diagram, not just exist in the model, for the diagram to have
  // something to describe.
  b.placeTable(d, b.table(root, "t", {{"id", 27, 10, {}, true, false}}), 0, 0);
  const std::string empty = b.diagram("ClassDiagram", "c", root);
  EXPECT_EQ(contextOf(b.built(), d)["dialect"], "oracle");
  const Json none = contextOf(b.built(), empty);
  // The key is left out altogether instead of holding empty text.
  EXPECT_FALSE(none.contains("ddl"));
  EXPECT_EQ(none["diagram"]["type"], "ClassDiagram");
}

TEST(AiContext, AnUnknownDiagramHasNone) {
  EXPECT_TRUE(contextOf(sampleProject(), "no-such-diagram").is_null());
}
