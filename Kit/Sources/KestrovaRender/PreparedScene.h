#pragma once
// A diagram's scene ready to be drawn many times: the scene document decoded once, every item
// turned into its finished path or text line with its paints and bounds, clips into paths, model
// shapes into SceneShape records. Drawing (Renderer) then only culls and paints.
//
// Built whole by one call (which shares the work out to threads of its own and waits for them);
// its builder may fill `images` before handing it on, and from then on every holder only reads it,
// from any thread. Hold a shared scene as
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
  // The scene that `change` (a change the core wrote of `base`, SceneFile::base) describes: the
  // changed shapes' items prepared from it, every other shape's items taken over from base, in the
  // order a whole scene has them. A merged scene counts only the items it holds. Throws
  // SceneDecodeError when change is not a change of base (mergesWith).
  static PreparedScene merged(const PreparedScene& base, const SceneFile& change);
  // Whether `change` is a change of this scene that merged() can take.
  bool mergesWith(const SceneFile& change) const;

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
  // What the core names this drawing by (SceneFile::generation); empty when it cannot write a
  // change of it.
  QString generation;
  // Of a merged scene: the generation of its base and the scene rectangles where the two draw
  // differently (the old and the new bounds of every item replaced); the whole box when the
  // painting order of kept shapes changed.
  QString base;
  std::vector<QRectF> changedAreas;

  qsizetype itemCount() const { return qsizetype(items_.size()); }
  QSet<QString> imageRefs() const;
  // Positions in `shapes` whose id is one of ids, every one when ids repeat.
  QSet<qint64> owners(const QStringList& ids) const;

  // For the renderer (and its tests).
  const std::vector<Prepared>& items() const { return items_; }
  const std::vector<QPainterPath>& clips() const { return clips_; }
  const std::vector<SceneFace>& faces() const { return faces_; }

private:
  PreparedScene() = default;
  void takeShapes(const SceneFile& file);
  void prepareItems(const SceneFile& file);

  std::vector<Prepared> items_;
  qsizetype captionsFrom_ = -1; // the first caption item, when the document named it
  std::vector<QPainterPath> clips_;
  std::vector<SceneFace> faces_; // the faces text lines refer to
};
