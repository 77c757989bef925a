/*
 * Folds the share rows that name a member into one set of rights and a list of access words.
 * Ownership settles everything at once; otherwise the rows add up, so rights from several shares
 * combine.
 */
#include "Rights.h"

namespace server {

std::string Rights::header() const {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
  return out;
}

Rights rightsOf(const ProjectRow& project, std::string_view memberId, const std::vector<ShareRow>& shares) {
  Rights r;
  if (project.ownerId == memberId) {
    r.see = r.owner = r.whole = r.write = r.saveOwn = r.print = true;
    r.words = {"owner", "view", "edit", "saveOwner", "saveOwn", "print"};
    return r;
  }
  if (project.scratch || project.trashedAt) return r;
  bool view = false, edit = false, saveOwner = false, saveOwn = false, print = false, whole = false;
  bool write = false;
  for (const ShareRow& s : shares) {
    if (s.memberId != memberId || !(s.view || s.edit)) continue;
    if (s.diagramId.empty()) whole = true;
    view = true;
    edit = edit || s.edit;
    saveOwner = saveOwner || (s.edit && s.saveOwner);
    saveOwn = saveOwn || s.saveOwn;
    print = print || s.print;
    // Needs all three in a single row: a whole-project share with edit only plus a diagram share
    // with edit and saveOwner yields both words, but write stays false.
    write = write || (s.diagramId.empty() && s.edit && s.saveOwner);
  }
  if (!view) return r;
  r.see = true;
  r.whole = whole;
  r.write = write;
  r.saveOwn = saveOwn;
  r.print = print;
  // The words keep this fixed order whatever the order of the shares.
  if (!whole) r.words.push_back("part");
  r.words.push_back("view");
  if (edit) r.words.push_back("edit");
  if (saveOwner) r.words.push_back("saveOwner");
  if (saveOwn) r.words.push_back("saveOwn");
  if (print) r.words.push_back("print");
  return r;
}

} // namespace server
