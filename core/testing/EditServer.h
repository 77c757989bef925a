#pragma once
// A server in miniature for tests: one model, revisions, the native executor, and the changes it
// would send to every member, in revision order.
#include "EditRules.h"
#include "Executor.h"
#include "Rows.h"
#include "Session.h"

#include <vector>

namespace kestrova {

class EditServer {
public:
  explicit EditServer(Model model) : model_(std::move(model)) {}

  // Runs the body as the next revision and answers {revision, change}; throws CoreError when the
  // executor refuses it (nothing is stored then).
  Json post(const std::string& body) {
    const Json change = execute(model_, parseEditText(body));
    applyRows(model_, change["rows"]);
    Json answer = {{"revision", ++revision_}, {"change", change}};
    log_.push_back(answer);
    return answer;
  }

  // The changes after `revision`, as the live channel would send them.
  std::vector<Json> since(long long revision) const {
    std::vector<Json> out;
    for (const Json& a : log_)
      if (a["revision"].get<long long>() > revision) out.push_back(a);
    return out;
  }

  const Model& model() const { return model_; }
  long long revision() const { return revision_; }

private:
  Model model_;
  long long revision_ = 0;
  std::vector<Json> log_;
};

} // namespace kestrova
