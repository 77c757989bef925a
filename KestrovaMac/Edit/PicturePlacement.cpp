/*
 * Builds the positional arguments that place one picture on a diagram. The bytes go through
 * compression and then Base64, while the caller's pixel size goes through
 * PictureHeader::placedSize, so the two must describe the same picture.
 */
#include "Edit/PicturePlacement.h"

#include "Edit/PictureHeader.h"

#include "Bridge/Gzip.h"

namespace PicturePlacement {

std::optional<std::vector<nlohmann::json>> addImageArgs(const QString& diagram, const nlohmann::json& at,
                                                       const QByteArray& bytes, const QSize& pixels) {
  const auto packed = Gzip::compress(bytes);
  if (!packed) return std::nullopt;
  const QSize shown = PictureHeader::placedSize(pixels);
  return std::vector<nlohmann::json>{diagram.toStdString(), at,
                                     nlohmann::json{{"$bytes", packed->toBase64().toStdString()}}, shown.width(),
                                     shown.height()};
}

} // namespace PicturePlacement
