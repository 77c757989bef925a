#pragma once
// The window's history part: which server project's history the window may show, whether it may
// be written to, a past revision opened read-only, a past revision laid over the current drawing
// (the comparison this part keeps), and the restore to a past revision (one more edit, never a
// rewrite). Made by the composition root and held by the window model, which forwards to it.
#include "Window/WindowParts.h"

class WindowHistory final : public WindowHistoryPart {
public:
  explicit WindowHistory(AppModel& model);

  const std::optional<ComparedRevision>& compared() const override;
  void setCompared(std::optional<ComparedRevision> value) override;
  // The server project whose history the window may show: the past revision's, or the open
  // project's when it has a server revision and is seen whole; none otherwise.
  std::optional<QString> project() const override;
  // Whether versions may be named and the project restored.
  bool writable() const override;
  // Fetches the revision's file and opens it read-only in the window.
  QCoro::Task<void> openPast(QString projectId, QString name, std::int64_t revision) override;
  // With a revision: lays its differences over the current drawing; with none: turns that off.
  QCoro::Task<void> compare(std::optional<std::int64_t> revision, QString label) override;
  // Asks first, then restores.
  QCoro::Task<void> askRestore(std::int64_t revision) override;
  // True when the server restored (or found nothing to change); false when not allowed or failed.
  QCoro::Task<bool> restore(std::int64_t revision) override;

private:
  AppModel& model_;
  std::optional<ComparedRevision> compared_;
};
