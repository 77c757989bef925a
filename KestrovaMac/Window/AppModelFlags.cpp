// The menu flags of the window and the checks behind them.
#include "Window/AppModel.h"

#include "KestrovaRender/PreparedScene.h"

namespace {
// The inputs that decide rights and editing.
MenuInputs projectInputs(bool signedIn, const std::optional<OpenedProject>& opened, bool pastShown, bool readOnlyCopy) {
  MenuInputs in;
  in.signedIn = signedIn;
  in.opened = opened ? &*opened : nullptr;
  in.pastShown = pastShown;
  in.readOnlyCopy = readOnlyCopy;
  return in;
}
} // namespace

bool AppModel::canEdit() const {
  return MenuRules::canEdit(projectInputs(account_.client() != nullptr, opened_, past_.has_value(), readOnlyCopy_));
}

bool AppModel::canShare() const {
  if (opened_ && opened_->access.contains(QStringLiteral("owner"))) return true;
  if (!account_.client() || !opened_ || opened_->revision) return false;
  return !busy_;
}

MenuFlags AppModel::menuFlags() const {
  MenuInputs in = projectInputs(account_.client() != nullptr, opened_, past_.has_value(), readOnlyCopy_);
  if (scene_) in.sceneType = scene_->diagramType;
  in.space = space_;
  in.busy = busy_;
  in.exporting = exporting();
  in.comments = account_.comments();
  in.inspector = inspectorShown_;
  in.colors = account_.colors();
  in.editing = editing_;
  in.shownRecent = shownRecent();
  in.aiChat = aiChatShown_;
  // Edit commands: the window's clip.
  in.canPaste = canPaste();
  // Arrangement and formatting; history from the window's project.
  in.arrangeLines = canArrange(QStringLiteral("lines"));
  in.arrangeTables = canArrange(QStringLiteral("tables"));
  in.centerCandidate = centerCandidate().has_value();
  in.formatTargets = !formatTargets().isEmpty();
  in.history = historyProject().has_value();
  return MenuRules::compute(in);
}

void AppModel::refreshMenuState() { setMenuState(menuFlags()); }
