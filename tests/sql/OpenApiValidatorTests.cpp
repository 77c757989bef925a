// The generated OpenAPI documents, in YAML and in JSON, read by a real validator
// (@apidevtools/swagger-parser from core/js, run with node).
#include "FormEditProject.h"
#include "OpenApi.h"
#include "SampleProject.h"
#include "SqlTestProjects.h"

#include <gtest/gtest.h>

#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Generates OpenAPI documents from several models, writes them into a temporary folder and hands
// their paths to a node script, whose exit status and printed lines decide the test. A second test
// feeds the same script broken documents and expects it to refuse them. Both go through one helper
// that starts a program and captures its output; that helper passes on this environment, so the
// child sees the same variables as the test.
extern char** environ;

using namespace kestrova;

namespace {

// The status stays -1 when the pipe or the start fails, and is set to -1 when a signal ended the
// program, so it cannot be mistaken for an exit code, which is 0 to 255.
struct ProgramRun {
  int status = -1;
  std::string output;
};

// Runs a program with its arguments (no shell) and collects what it prints.
ProgramRun runProgram(const std::vector<std::string>& argv) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard output and standard error go into the same pipe, so error messages end up in the
  // output that failing checks print.
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  std::vector<char*> args;
  // The pointers lead into the strings of argv, which outlive the spawn call. The const_cast is
  // there for the parameter type; posix_spawnp does not change the texts.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end must be closed before reading. While it is open, read never reports the
  // end of the data and the loop below would hang after the child exits.
  close(pipeFds[1]);
  ProgramRun run;
  char buffer[4096];
  // Reading to the end comes before waitpid: a child that prints more than the pipe holds would
  // block in its write and never exit.
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) run.output.append(buffer, static_cast<size_t>(n));
  close(pipeFds[0]);
  // No child exists in this case, so there is nothing to wait for.
  if (spawned != 0) {
    run.output = "could not start " + argv[0];
    return run;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Holds a folder for as long as the test's scope lasts and removes it with its content at the end.
// If the folder could not be made, the path is empty and the destructor runs nothing.
class TempFolder {
public:
  TempFolder() {
    char pattern[] = "/tmp/kestrova-openapi-XXXXXX";
    // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
    // array.
    path_ = mkdtemp(pattern) ? pattern : "";
  }
  ~TempFolder() {
    if (!path_.empty()) runProgram({"rm", "-rf", path_});
  }
  std::string write(const std::string& name, const std::string& text) {
    const std::string file = path_ + "/" + name;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is handed on.
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }

private:
  std::string path_;
};

ProgramRun validate(const std::vector<std::string>& files) {
  std::vector<std::string> argv = {"node", std::string(KESTROVA_SQL_TEST_DIR) + "/validate-openapi.mjs", KESTROVA_CORE_JS_DIR};
  argv.insert(argv.end(), files.begin(), files.end());
  return runProgram(argv);
}

std::string diagramNamed(const Model& m, const std::string& name) {
  for (const auto& [id, d] : m.diagrams.rows())
    if (text(d, "name") == name) return id;
  return {};
}

TEST(OpenApiValidator, GeneratedDocumentsAreValidInYamlAndJson) {
  ModelBuilder empty("empty");
  empty.model("m");
  // Kept in a variable so that the diagram ids below are looked up in the same model they are used
  // with.
  const Model rest = sqltest::restProject();
  const struct {
    const char* name;
    Model model;
    std::optional<std::string> diagram;
  } cases[] = {
      {"empty", empty.built(), std::nullopt},
      {"sample", sampleProject(), std::nullopt},
      {"rest", rest, std::nullopt},
      {"rest-diagram", rest, diagramNamed(rest, "REST 서비스")},
      {"rest-other", rest, diagramNamed(rest, "기타")},
      {"rest-edited-in-its-form", formedits::edited(formedits::project()), std::nullopt},
  };
  TempFolder folder;
  std::vector<std::string> files;
  for (const auto& c : cases)
    for (bool json : {false, true}) {
      const Json answer = openApiAnswer(c.model, c.diagram, json);
      files.push_back(folder.write(std::string(c.name) + (json ? ".json" : ".yaml"), answer["text"].get<std::string>()));
    }
  const ProgramRun run = validate(files);
  EXPECT_EQ(run.status, 0) << run.output;
  // The exit status alone would not show that a file was passed over, so each path needs its own
  // "ok" line.
  for (const std::string& f : files) EXPECT_NE(run.output.find("ok " + f), std::string::npos) << run.output;
}

// The validator does catch what a generator could get wrong, so its "ok" means something.
TEST(OpenApiValidator, RefusesABrokenDocument) {
  TempFolder folder;
  // An operation without responses; a version written as a bare number, which YAML reads as
  // a number (the reason the YAML writer quotes such texts); a reference to nothing.
  const std::string noResponses = folder.write("no-responses.yaml",
                                               "openapi: \"3.0.3\"\ninfo:\n  title: t\n  version: \"1\"\npaths:\n"
                                               "  /a:\n    get:\n      summary: x\n");
  const std::string bareVersion =
      folder.write("bare-version.yaml", "openapi: 3.0.3\ninfo:\n  title: t\n  version: 1.0\npaths: {}\n");
  const std::string dangling = folder.write("dangling.json",
                                            R"({"openapi":"3.0.3","info":{"title":"t","version":"1"},"paths":{"/a":{"get":)"
                                            R"({"responses":{"200":{"description":"OK","content":{"application/json":)"
                                            R"({"schema":{"$ref":"#/components/schemas/Missing"}}}}}}}}})");
  const ProgramRun run = validate({noResponses, bareVersion, dangling});
  // Exactly 1, since -1 would mean that node did not start or was ended by a signal.
  EXPECT_EQ(run.status, 1) << run.output;
  for (const std::string& f : {noResponses, bareVersion, dangling})
    EXPECT_NE(run.output.find("invalid " + f), std::string::npos) << run.output;
}

} // namespace
