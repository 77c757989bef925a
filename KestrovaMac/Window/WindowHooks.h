#pragma once
// What the window model asks of its neighbours that are built elsewhere: the view answers its
// questions (save kind, file panels, unsaved edits, the print panel), the live channel starts
// through a starter, and the edit pipeline runs edits. Each hook may be left empty: a missing
// question answers "cancel" (nothing is written or dropped), a missing starter starts no channel.
#include "Bridge/CoreEngine.h"

#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class KestrovaClient;
class PreparedScene;

enum class SaveKind { signedFile, overwrite, cancel };
enum class UnsavedAnswer { save, discard, cancel };

// How a diagram goes to the printer: the whole box on one page, centred.
struct PrintSetup {
  QString title;
  QRectF box;
  bool landscape = false;
};

struct WindowAsks {
  // The first Save of a project with its own file: file name, whether .kest can be offered.
  std::function<SaveKind(const QString& fileName, bool signedIn)> saveKind;
  // A file to write: suggested name, allowed extensions (without dot), folder ("" for the
  // default). None when cancelled.
  std::function<std::optional<QString>(const QString& name, const QStringList& extensions, const QString& folder)>
      savePanel;
  // A file to open; none when cancelled.
  std::function<std::optional<QString>()> openPanel;
  // A picture file (PNG, JPEG, GIF) to place on the diagram; none when cancelled.
  std::function<std::optional<QString>()> picturePanel;
  // Unsaved local edits of the named project are about to go.
  std::function<UnsavedAnswer(const QString& projectName)> unsaved;
  // Runs the print panel and job for the scene.
  std::function<void(const PreparedScene& scene, const PrintSetup& setup)> print;
};

// --- main window: another member present in the live project, as the toolbar's badges show it.
struct WindowPeer {
  QString id;
  QString name;
  QString color; // "#RRGGBB"; anything unreadable draws grey
  std::optional<QString> diagramId;
  QStringList selection;          // the shapes the member has selected there
  std::optional<QPointF> cursor;  // the member's pointer there, in diagram coordinates
  bool operator==(const WindowPeer&) const = default;
};
// --- end main window

// The live channel of an open server project; made by the live subsystem's starter.
class WindowLive {
public:
  // How long an own answer waits for the revisions before it to come in.
  static constexpr std::chrono::milliseconds heldWait{10000};

  virtual ~WindowLive() = default;
  virtual void stop() = 0;
  virtual void setPresence(const std::optional<QString>& diagram, const QStringList& selection,
                           const std::optional<QPointF>& cursor) = 0;
  // The project whose own answers wait on this channel for their turn in revision order; none (a
  // channel that orders nothing) lets them go straight into the core.
  virtual std::optional<QString> orderedProject() const { return std::nullopt; }
  // An own answer with revision R, waiting for its turn: false when R is already applied. Else
  // `due` is called once: with false when R is due, with true when the channel stops.
  virtual bool registerOwn(std::int64_t revision, std::function<void(bool)> due) {
    (void)revision;
    due(false);
    return true;
  }
};

struct LiveStart {
  std::shared_ptr<KestrovaClient> client;
  QString projectId;
  std::int64_t revision = 0;
  QString clientId;
};

// The edit pipeline's part in the window's commands.
struct EditLink {
  // Runs one edit through the queue, the server and the core; none when refused or failed (the
  // pipeline reports why).
  std::function<QCoro::Task<std::optional<CoreEngine::Applied>>(QString op, CoreEngine::EditArgs args)> run;
  // Waits for the last queued edit.
  std::function<QCoro::Task<void>()> settled;
};
