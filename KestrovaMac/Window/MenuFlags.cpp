/*
 * Derives a window's menu state afresh from one set of inputs. compute() copies some switches over
 * and builds others on results set earlier: saveOwn feeds save, and canEdit feeds editable, which
 * gates the arranging and format switches. Those assignments must keep their order, or the later
 * ones would read the default false.
 */
#include "Window/MenuFlags.h"

#include "Window/RecentRules.h"
#include "Window/WindowRules.h"

namespace MenuRules {

bool canEdit(const MenuInputs& in) {
  // The past revision is also tested on its own, so showing one rules out editing whatever may()
  // answers.
  return in.signedIn && in.opened && WindowRules::may(in.opened, in.pastShown, QStringLiteral("edit")) &&
         !in.readOnlyCopy && !in.pastShown;
}

MenuFlags compute(const MenuInputs& in) {
  MenuFlags f;
  f.signedIn = in.signedIn;
  f.opened = in.opened != nullptr;
  f.local = in.opened && !in.opened->revision;
  f.saveOwn = WindowRules::may(in.opened, in.pastShown, QStringLiteral("saveOwn"));
  // A project that is not gone can be saved regardless of saveOwn.
  f.save = in.opened && (!in.opened->gone || f.saveOwn);
  f.print = WindowRules::may(in.opened, in.pastShown, QStringLiteral("print"));
  f.scene = in.sceneType.has_value();
  f.erd = in.sceneType && *in.sceneType == QLatin1String("ERDiagram");
  f.space = in.space;
  f.busy = in.busy;
  f.exporting = in.exporting;
  f.comments = in.comments;
  f.inspector = in.inspector;
  f.colors = in.colors;
  f.canEdit = canEdit(in);
  f.editing = in.editing;
  f.editable = f.canEdit && in.editing;
  f.recent = RecentRules::menu(in.shownRecent);
  f.canPaste = in.canPaste;
  f.c4 = in.sceneType && in.sceneType->startsWith(QLatin1String("C4model"));
  f.owner = in.opened && in.opened->access.contains(QStringLiteral("owner"));
  f.aiChat = in.aiChat;
  f.arrangeLines = f.editable && in.arrangeLines;
  f.arrangeTables = f.editable && in.arrangeTables;
  f.arrangeCenter = f.editable && in.centerCandidate;
  f.format = f.editable && in.formatTargets;
  f.newWindow = in.opened && !in.opened->isNew();
  f.history = in.history;
  return f;
}

} // namespace MenuRules
