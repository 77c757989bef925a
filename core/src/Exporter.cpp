#include "Exporter.h"

#include "CoreError.h"
#include "DocExport.h"
#include "ExporterSvg.h"
#include "Mermaid.h"
#include "Scene.h"
#include "Words.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

namespace kestrova {
namespace {

// Each `next` writes diagrams until it has gone through this many shapes, so that the caller's
// queue stays free for other work between polls on large projects.
constexpr size_t kShapesPerStep = 4000;

// The document kinds: markdown, and HTML, which shows each diagram and the Mermaid code of its
// description as pictures.
struct ExportFormat {
  const char* kind;
  bool html;
};

const ExportFormat kFormats[] = {{"md", false}, {"html", true}};

const ExportFormat* formatOf(const std::string& kind) {
  for (const ExportFormat& f : kFormats)
    if (kind == f.kind) return &f;
  return nullptr;
}

// The one drawing kind: a diagram's scene as SVG.
constexpr const char* kDrawingKind = "svg";

struct ExportRun {
  const ExportFormat* format = nullptr; // none for a drawing
  std::string fileName, title;
  Json docs;
  Json read; // diagram id -> the description as the script facade read it
  std::vector<Json> diagrams; // records of Session::diagrams(), in order
  size_t next = 0;
  std::string content;
};

// Runs live beside their sessions: the exporter is the one part of the core that keeps state
// between two calls without being part of the model.
std::mutex& runsLock() {
  static std::mutex m;
  return m;
}
std::map<const Session*, ExportRun>& runs() {
  static std::map<const Session*, ExportRun> all;
  return all;
}

std::string argText(const Json& args, size_t i) {
  if (i >= args.size() || !args[i].is_string())
    throw CoreError(L("'{0}' 의 {1}번째 값은 글이어야 합니다", {"exporter.start", std::to_string(i + 1)}));
  return args[i].get<std::string>();
}

std::string descriptionIn(const Json& docs, const std::string& diagramId) {
  const auto doc = docs.find(diagramId);
  return doc != docs.end() && doc->is_string() ? doc->get<std::string>() : std::string();
}

Json readIn(const Json& read, const std::string& diagramId) {
  const auto doc = read.find(diagramId);
  return doc != read.end() && doc->is_object() ? *doc : Json();
}

// Drawn light and with the default drawing options: an exported drawing looks the same whoever
// makes it.
Json drawingOf(const Session& session, const ExportRun& run) {
  const std::string id = run.diagrams.front().value("id", std::string());
  if (!session.model().diagrams.has(id)) throw CoreError(L("다이어그램을 찾을 수 없습니다: {0}", {id}));
  const std::string scene = scene::diagramScene(session.model(), nullptr, id, false, Json::object(), session.measure());
  const SvgDrawing svg = svgOfScene(scene, session.model(), run.title, descriptionIn(run.docs, id));
  return {{"name", run.fileName}, {"text", svg.text}, {"width", svg.width}, {"height", svg.height}};
}

// A diagram of the page drawn as SVG; empty when it cannot be drawn.
std::string pictureOf(const Session& session, const std::string& id, const std::string& name) {
  try {
    const std::string scene = scene::diagramScene(session.model(), nullptr, id, false, Json::object(), session.measure());
    return svgOfScene(scene, session.model(), name, std::string()).text;
  } catch (const std::exception&) {
    return {};
  }
}

// Mermaid code of a description as the picture the description pane shows, for the page.
std::optional<std::string> mermaidPicture(const Session& session, const std::string& lang, const std::string& code) {
  std::string l = lang;
  std::transform(l.begin(), l.end(), l.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  if (l != "mermaid") return std::nullopt;
  try {
    const auto scene = mermaid::picture(code, false, session.measure());
    if (!scene) return std::nullopt;
    return svgPictureHtml(svgOfScene(*scene, session.model(), std::string(), std::string()).text, "mermaid");
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::string written(const ExportFormat& format, const Session& session, const std::vector<DocBlock>& blocks) {
  if (!format.html) return markdownOf(blocks);
  return htmlOf(blocks, [&session](const std::string& lang, const std::string& code) { return mermaidPicture(session, lang, code); });
}

} // namespace

std::string exportFileName(const std::string& name, const std::string& kind) {
  std::string base;
  bool inRun = false;
  for (char c : name) {
    const bool bad = std::string("\\/:*?\"<>|").find(c) != std::string::npos || static_cast<unsigned char>(c) < 0x20;
    if (bad) {
      if (!inRun) base += '_';
      inRun = true;
      continue;
    }
    inRun = false;
    base += c;
  }
  const size_t a = base.find_first_not_of(' ');
  base = a == std::string::npos ? std::string() : base.substr(a, base.find_last_not_of(' ') - a + 1);
  if (base.empty() || base == "." || base == "..") base = "Kestrova";
  const std::string ext = "." + kind;
  if (base.size() >= ext.size() && base.compare(base.size() - ext.size(), ext.size(), ext) == 0) return base;
  return base + ext;
}

void exporterStart(const Session& session, const Json& args) {
  ExportRun run;
  const std::string kind = argText(args, 0);
  run.format = formatOf(kind);
  const bool drawing = kind == kDrawingKind;
  if (!run.format && !drawing) throw CoreError(L("알 수 없는 내보내기 형식입니다: {0}", {kind}));
  const bool oneDiagram = args.size() > 1 && !args[1].is_null();
  if (drawing && !oneDiagram) throw CoreError(L("SVG 는 다이어그램 하나씩 내보낼 수 있습니다"));
  const std::string diagramId = oneDiagram ? argText(args, 1) : std::string();
  const Json docs = Json::parse(args.size() > 2 && args[2].is_string() ? args[2].get<std::string>() : "{}", nullptr, false);
  if (!docs.is_object()) throw CoreError(L("다이어그램 설명이 올바른 JSON 객체가 아닙니다"));
  run.docs = docs;
  // The facade's reading of the descriptions; without it a description shows as its text.
  run.read = Json::parse(args.size() > 5 && args[5].is_string() ? args[5].get<std::string>() : "{}", nullptr, false);
  if (!run.read.is_object()) run.read = Json::object();
  const std::string name = args.size() > 3 && args[3].is_string() ? args[3].get<std::string>() : std::string();
  run.fileName = exportFileName(name, kind);
  const double time = args.size() > 4 && args[4].is_number() ? args[4].get<double>() : 0.0;

  std::vector<std::string> contents;
  for (const Json& d : session.diagrams()) {
    if (oneDiagram && d.value("id", std::string()) != diagramId) continue;
    run.diagrams.push_back(d);
    contents.push_back(d.value("name", std::string()));
  }
  if (oneDiagram && run.diagrams.empty()) throw CoreError(L("다이어그램을 찾을 수 없습니다: {0}", {diagramId}));
  const std::string project = text(session.model().meta, "name", session.name());
  run.title = oneDiagram ? run.diagrams.front().value("name", std::string()) : project;
  // A drawing is of one diagram, and is named after it.
  if (drawing) run.fileName = exportFileName(run.title, kind);
  if (run.title.empty()) run.title = "Kestrova";
  if (run.format) run.content = written(*run.format, session, documentHead(run.title, time, contents));

  std::lock_guard<std::mutex> hold(runsLock());
  runs()[&session] = std::move(run);
}

Json exporterNext(const Session& session) {
  std::unique_lock<std::mutex> hold(runsLock());
  const auto it = runs().find(&session);
  if (it == runs().end()) return {{"error", L("진행 중인 내보내기가 없습니다")}};
  ExportRun& run = it->second;
  const Model& model = session.model();
  if (!run.format) {
    const ExportRun drawing = std::move(run);
    runs().erase(it);
    hold.unlock(); // drawn without holding up the runs of other sessions
    return drawingOf(session, drawing);
  }
  size_t shapes = 0;
  while (run.next < run.diagrams.size() && shapes < kShapesPerStep) {
    const Json& d = run.diagrams[run.next++];
    const std::string id = d.value("id", std::string());
    if (!model.diagrams.has(id)) continue; // removed since the run started
    const Description doc{descriptionIn(run.docs, id), readIn(run.read, id)};
    const std::string picture = run.format->html ? pictureOf(session, id, d.value("name", std::string())) : std::string();
    run.content += written(*run.format, session, diagramBlocks(model, d, doc, picture));
    shapes += model.shapes.with("diagram", id).size() + 1;
  }
  if (run.next < run.diagrams.size()) return {{"wait", true}};
  Json done = {{"name", run.fileName}, {"text", run.format->html ? htmlPage(run.title, run.content) : run.content}};
  runs().erase(it);
  return done;
}

} // namespace kestrova
