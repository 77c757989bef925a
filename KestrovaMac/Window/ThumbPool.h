#pragma once
// The few threads that draw diagram thumbnails, shared by every window: a gallery of hundreds of
// cards queues its pictures here instead of starting a thread for each.
#include <QFuture>
#include <QImage>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QThreadPool;

namespace ThumbPool {

constexpr int threads = 2;

QThreadPool& pool();
// Runs `draw` on the pool. A job whose `gone` flag is set before it starts is skipped and
// answers none, so pictures of cards scrolled away or closed are never drawn.
QFuture<std::optional<QImage>> run(std::function<std::optional<QImage>()> draw,
                                   std::shared_ptr<const std::atomic_bool> gone = {});
// Waits for the pictures being drawn. Called before the application object goes: a drawing uses
// fonts, which go with it.
void finish();

} // namespace ThumbPool
