#pragma once
// The "addImage" edit of a picture file: its bytes unchanged inside one gzip member, Base64 in a
// {"$bytes": ...} object, and the display size from the picture's pixel size.
#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QSize>
#include <QString>

#include <optional>
#include <vector>

namespace PicturePlacement {

// [diagram, at, {"$bytes": base64(gzip(bytes))}, width, height]; none when compression fails.
std::optional<std::vector<nlohmann::json>> addImageArgs(const QString& diagram, const nlohmann::json& at,
                                                       const QByteArray& bytes, const QSize& pixels);

} // namespace PicturePlacement
