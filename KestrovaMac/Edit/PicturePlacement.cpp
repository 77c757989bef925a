#include "Edit/PicturePlacement.h"

#include "Edit/PictureHeader.h"

#include <zlib.h>

namespace PicturePlacement {

std::optional<QByteArray> gzip(const QByteArray& bytes) {
  z_stream z{};
  // 16 + window bits: a gzip header and trailer around the deflate stream.
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    return std::nullopt;
  QByteArray out(qsizetype(deflateBound(&z, uLong(bytes.size()))) + 32, Qt::Uninitialized);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
  z.avail_in = uInt(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  const int status = deflate(&z, Z_FINISH);
  const auto written = qsizetype(z.total_out);
  deflateEnd(&z);
  if (status != Z_STREAM_END) return std::nullopt;
  out.truncate(written);
  return out;
}

std::optional<std::vector<nlohmann::json>> addImageArgs(const QString& diagram, const nlohmann::json& at,
                                                       const QByteArray& bytes, const QSize& pixels) {
  const auto packed = gzip(bytes);
  if (!packed) return std::nullopt;
  const QSize shown = PictureHeader::placedSize(pixels);
  return std::vector<nlohmann::json>{diagram.toStdString(), at,
                                     nlohmann::json{{"$bytes", packed->toBase64().toStdString()}}, shown.width(),
                                     shown.height()};
}

} // namespace PicturePlacement
