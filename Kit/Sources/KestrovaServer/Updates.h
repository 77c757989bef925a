#pragma once
// Self-updates from the team server: the release feed and its signed record, the download with
// size and digest checks, our own strict extractor of the release archive, and the installed
// layout with its `current` link. Static operations only; nothing is kept between calls.
//
// Files: UpdatesFeed.cpp (record, rules, signature, feed), UpdatesDownload.cpp (transfer, digest),
// UpdatesArchive.cpp (extractor), UpdatesLayout.cpp (layout, install).
#include <QCoro/QCoroTask>

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <exception>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QObject;

namespace Updates {

inline constexpr const char* identifier = "com.kestrova.app";
inline constexpr const char* platform = "linux-x86_64";
inline constexpr qint64 largestArchive = 0x20000000; // 512 MiB
inline constexpr qint64 largestFeed = 0x10000;       // 64 KiB
inline constexpr qint64 largestUnpacked = qint64(1) << 30; // 1 GiB
inline constexpr int mostEntries = 20000;

// One published build.
struct Release {
  QString version;
  QString build;
  QString file;
  qint64 size = 0;
  QString sha256;
  QString platform;
  QString signature; // base64 DER ECDSA P-256 over signedText()
  std::optional<QString> minimumSystem;
  std::optional<QString> published;
  std::optional<QString> notes;

  bool operator==(const Release&) const = default;
  // Throws std::exception on a missing or mistyped key (the feed turns it into "unknown format").
  static Release fromJson(const nlohmann::json& value);
  nlohmann::json toJson() const;
};

// The error of every update operation: which step failed and why, already translated.
struct Failure : std::exception {
  enum class Kind { feed, download, image, signature, install };
  Kind kind;
  QString text;
  Failure(Kind k, QString t) : kind(k), text(std::move(t)) {}
  bool operator==(const Failure& other) const { return kind == other.kind && text == other.text; }
  // The user's text: the step's template around `text`.
  QString describe() const;
  const char* what() const noexcept override { return "update failure"; }
};

// ---- Feed and record (UpdatesFeed.cpp) ----
// The feed's address: the server address trimmed of blanks and slashes + "/download/latest.json";
// none unless https, or http to a loopback host.
std::optional<QUrl> feed(const QString& server);
// The archive beside the feed.
std::optional<QUrl> file(const Release& release, const QString& server);
// The file name a release must carry.
QString fileName(const QString& version, const QString& build);
// What the signature covers: the whole record but the signature itself.
QByteArray signedText(const Release& release);
// The compiled-in public key (PEM) and whether it is a throwaway of a development build.
QByteArray publicKey();
bool throwawayKey();
// Whether the signature over signedText() verifies with the key (PEM).
bool signatureHolds(const Release& release, const QByteArray& publicKeyPem);
// The rules in order; the first broken one throws Failure::feed. The signature is checked last,
// against the given key (PEM).
Release checked(const Release& release, const QByteArray& publicKeyPem);
// Asks the feed: none on 404; throws Failure::feed otherwise when anything is wrong.
QCoro::Task<std::optional<Release>> latest(QString server, QNetworkAccessManager* network, QByteArray publicKeyPem);
// Twelve ASCII digits.
bool validBuild(const QString& build);
// The candidate is a valid build after the current one; a current build that is not valid counts
// as older.
bool isNewer(const QString& candidate, const QString& current);
// Whether the system's C library (major, minor, patch) is at least the release's minimum.
bool runs(const Release& release, int major, int minor, int patch);
// The running C library's version.
void systemVersion(int& major, int& minor, int& patch);

// ---- Download (UpdatesDownload.cpp) ----
// Fetches the archive into folder/<file>: streamed to a part file in the temporary folder, stopped
// past `size`, then length and SHA-256 checked off the calling thread. No part file stays. The
// transfer stops when `stopper` (if given) is destroyed.
QCoro::Task<QString> download(Release release, QString server, QString folder, std::function<void(qint64)> progress,
                              QNetworkAccessManager* network, QObject* stopper = nullptr);
// Runs work on the thread pool; a Failure it throws comes back as the value (other exceptions as
// an image failure), for the caller to throw again on its own thread.
QFuture<std::optional<Failure>> offThread(std::function<void()> work);
// 64 lowercase hex digits; throws Failure::image when the file cannot be read.
QString sha256(const QString& path);
// Size and digest against the record; throws Failure::image.
void checkArchive(const QString& path, const Release& release);

// ---- Archive (UpdatesArchive.cpp) ----
// Unpacks a gzip'd ustar archive into `into` (made, must not exist): regular files and folders
// only, clean relative names, at most 1 GiB and 20,000 entries, modes 0755 or 0644. On a refusal
// nothing of `into` is left; throws Failure::image.
void extract(const QString& archive, const QString& into);
// The manifest of an unpacked copy (identifier, version, build); none when unreadable.
struct Manifest {
  QString identifier, version, build;
};
std::optional<Manifest> manifest(const QString& folder);
// The manifest of the copy the executable runs from (the folder above its bin/), when it is ours:
// an installed copy says what it was released as.
std::optional<Manifest> runningManifest(const QString& executable);

// ---- Layout (UpdatesLayout.cpp) ----
// <root>/versions/<build>/ holds a copy, <root>/current links to the running one's folder.
struct Layout {
  QString root;
  QString build; // the running copy's folder name
};
// The layout the executable runs in: <root>/versions/<build>/bin/<exe> with <root>/current naming
// that folder; none outside it.
std::optional<Layout> layoutOf(const QString& executable);
// Why the running copy cannot be replaced, or none.
std::optional<QString> cannotReplace(const QString& executable);
// Checks the archive against the record and the layout again, unpacks it afresh into
// versions/<build> and swaps `current` to it by renaming a new link over it; the previous
// version stays, older ones go. Throws Failure.
// The swap also leaves <root>/trial naming the kept copy's build, until the new copy comes up.
void install(const QString& archive, const Release& release, const QString& executable);
// The file that names the copy to go back to while a newly installed one has not come up yet.
QString trialFile(const QString& root);
// The running copy has come up: a trial of it is over (the trial file goes). False when the
// running copy is not in a layout or nothing was on trial.
bool cameUp(const QString& executable);
// The file in which going back to the kept copy names the new copy that did not come up.
QString gaveWayFile(const QString& root);
// The build of a newly installed copy that did not come up and gave way to the running one, once
// (the file goes); none otherwise.
std::optional<QString> takeGaveWay(const QString& executable);

} // namespace Updates
