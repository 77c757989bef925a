#pragma once
// The menu bar's enabling state of one window, condensed into one value (24 switches, the
// diagram colours and the recent-files menu), and the rule that computes it.
#include "Window/DiagramColors.h"
#include "Edit/OpenedProject.h"
#include "Window/RecentFile.h"

#include <QList>
#include <QString>

#include <optional>

struct MenuFlags {
  bool signedIn = false;
  bool opened = false;
  bool local = false;
  bool saveOwn = false;
  // Save has something to do: not in a window whose project went and holds no own edits.
  bool save = false;
  bool print = false;
  bool scene = false;
  bool erd = false;
  bool space = false;
  bool busy = false;
  bool comments = false;
  bool inspector = false;
  DiagramColors colors;
  bool editable = false;
  bool canEdit = false;
  bool editing = false;
  QList<RecentFile> recent;
  bool canPaste = false;
  bool c4 = false;
  bool owner = false;
  bool aiChat = false;
  bool arrangeLines = false;
  bool arrangeTables = false;
  bool arrangeCenter = false;
  bool format = false;
  bool newWindow = false;
  bool history = false;
  bool exporting = false; // an export runs: the export items are off

  bool operator==(const MenuFlags&) const = default;
};

// What the flags are computed from: the window's state and the account's, as read at once.
struct MenuInputs {
  bool signedIn = false;
  const OpenedProject* opened = nullptr;
  bool pastShown = false;
  bool readOnlyCopy = false;
  std::optional<QString> sceneType; // the shown scene's diagram type; none without a scene
  bool space = false;
  bool busy = false;
  bool comments = false;
  bool inspector = false;
  DiagramColors colors;
  bool editing = false;
  QList<RecentFile> shownRecent;
  bool canPaste = false;
  bool aiChat = false;
  bool arrangeLines = false;  // the arrangement's own test for lines
  bool arrangeTables = false; // for tables
  bool centerCandidate = false;
  bool formatTargets = false;
  bool history = false;
  bool exporting = false;
};

namespace MenuRules {

// Signed in, a project open that grants "edit", not a read-only copy, no past revision shown.
bool canEdit(const MenuInputs& in);
MenuFlags compute(const MenuInputs& in);

} // namespace MenuRules
