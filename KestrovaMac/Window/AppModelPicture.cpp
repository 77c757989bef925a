// Placing a picture: a file chosen in the open panel or a screen capture through the desktop
// portal, sized from its header and sent whole (compressed) with the "addImage" edit.
#include "Window/AppModel.h"

#include "Edit/PictureHeader.h"
#include "Edit/PicturePlacement.h"
#include "Window/FileIO.h"

#include "KestrovaServer/Words.h"

#include <QFileInfo>

QCoro::Task<void> AppModel::placePicture(nlohmann::json at, bool capture) {
  if (!diagramId_) co_return;
  QPointer<AppModel> self(this);
  const QString diagram = *diagramId_;
  std::optional<QByteArray> bytes;
  if (capture) {
    auto capturing = commandHooks.capture ? commandHooks.capture() : ScreenCapture::take();
    const auto taken = co_await std::move(capturing);
    if (!self) co_return;
    if (taken.error) {
      setError(*taken.error);
      co_return;
    }
    bytes = taken.bytes;
  } else {
    const auto path = asks.picturePanel ? asks.picturePanel() : std::nullopt;
    if (!path) co_return;
    // The size is known before anything is read: a file past the cap is never loaded.
    if (QFileInfo(*path).size() > PictureHeader::maxFileBytes) {
      setError(L(QStringLiteral("그림이 너무 큽니다")));
      co_return;
    }
    try {
      bytes = co_await FileIO::readWhole(*path, PictureHeader::maxFileBytes);
    } catch (...) {
    }
    if (!self) co_return;
  }
  if (!bytes) co_return;
  const auto pixels = PictureHeader::pixelSize(*bytes);
  if (!pixels) co_return;
  if (PictureHeader::tooLarge(bytes->size(), *pixels)) {
    setError(L(QStringLiteral("그림이 너무 큽니다")));
    co_return;
  }
  auto args = PicturePlacement::addImageArgs(diagram, at, *bytes, *pixels);
  if (!args || !edits.run) co_return;
  co_await edits.run(QStringLiteral("addImage"), std::move(*args));
}
