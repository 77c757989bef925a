#pragma once
// A diagram's scene ready to be drawn many times: the scene document decoded once, every item
// turned into its finished path or text line with its paints and bounds, clips into paths, model
// shapes into SceneShape records. Drawing (Renderer) then only culls and paints.
//
// Built whole on one thread; its builder may fill `images` before handing it on, and from then on
// every holder only reads it, from any thread. Hold a shared scene as
// std::shared_ptr<const PreparedScene>.
#include "KestrovaRender/Prepared.h"
#include "KestrovaRender/SceneFile.h"
#include "KestrovaRender/SceneShape.h"

#include <QByteArrayView>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QMap>
#include <QPainterPath>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <stdexcept>
#include <vector>

class SceneReadError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class PreparedScene {
public:
  // Throws SceneDecodeError when the document is not a scene.
  static PreparedScene fromJson(QByteArrayView json);
  // Throws SceneReadError when the file cannot be read, SceneDecodeError as fromJson.
  static PreparedScene fromFile(const QString& path);
  // Preparation of a decoded document; it does not fail.
  explicit PreparedScene(const SceneFile& file);

  QString name;
  QString diagramType;
  QColor paper;
  QRectF box;
  QMap<QString, qint64> counts; // item objects of the document per "t", drawn or not
  std::vector<SceneShape> shapes;
  QStringList hide;
  // Pictures by reference, filled by the scene's builder from imageRefs(); an image item whose
  // reference has no picture draws nothing.
  QHash<QString, QImage> images;

  qsizetype itemCount() const { return qsizetype(items_.size()); }
  QSet<QString> imageRefs() const;
  // Positions in `shapes` whose id is one of ids, every one when ids repeat.
  QSet<qint64> owners(const QStringList& ids) const;

  // For the renderer (and its tests).
  const std::vector<Prepared>& items() const { return items_; }
  const std::vector<QPainterPath>& clips() const { return clips_; }
  const std::vector<SceneFace>& faces() const { return faces_; }

private:
  std::vector<Prepared> items_;
  std::vector<QPainterPath> clips_;
  std::vector<SceneFace> faces_; // the faces text lines refer to
};
