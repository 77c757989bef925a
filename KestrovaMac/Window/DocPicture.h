#pragma once
// Asking the core for the picture of a description's mermaid code: the core answers "none" (no
// picture of this code), "wait" (not ready yet: ask again a little later) or the scene document.
#include <QByteArray>
#include <QString>
#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AppModel;
class PreparedScene;

namespace DocPicture {

enum class Answer { none, wait, scene };

// How an answer reads, from its first eight bytes: not UTF-8 there, or "none", is no picture;
// anything else but "wait" is taken for the scene (and may still fail to decode).
Answer read(const QByteArray& answer);

inline constexpr int mostAsks = 150;
inline constexpr std::chrono::milliseconds pause{20};

// Asks until the answer is no "wait", pausing between asks, at most `most` times; the scene
// document, or none (no answer, "none", an ask that threw, or still waiting after the last ask).
QCoro::Task<std::optional<QByteArray>> ask(std::function<QCoro::Task<std::optional<QByteArray>>()> once,
                                           std::chrono::milliseconds between = pause, int most = mostAsks);

// The window's core's picture of mermaid code as a prepared scene, in dark or light colours; none
// without a core, or when no picture comes (as `ask`) or its scene does not decode.
QCoro::Task<std::shared_ptr<const PreparedScene>> of(AppModel& model, QString code, bool dark);

} // namespace DocPicture
