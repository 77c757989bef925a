#pragma once
// Draws the 3D views with OpenGL 3.3 core in the current context: quads and boxes with an unlit
// (optionally textured) material or the glass material (Blinn-Phong with a Fresnel rim), and
// screen-width line meshes whose vertex buffers are written in place. Every frame the items are
// sorted back to front, so translucent ones blend over what lies behind them. Textures come from
// pictures by key, with their mipmaps, and are dropped when their source no longer keeps them.
#include "KestrovaSpace/SpaceNode.h"

#include <QHash>
#include <QImage>
#include <QMatrix4x4>
#include <QSize>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class QOpenGLShaderProgram;
class QOpenGLFunctions_3_3_Core;

namespace KestrovaSpace {

struct Camera {
  QVector3D eye;
  QVector3D forward{0, 0, -1};
  QMatrix4x4 view, projection;
  QQuaternion orientation; // the camera's turn in the world, for billboards
};

// A camera at eye looking along the frame (forward f, right r, up u) with a vertical field of
// view of `fovy` degrees.
Camera lookCamera(QVector3D eye, QVector3D f, QVector3D r, QVector3D u, float fovy, float aspect, float near, float far);

// Triangles of a line set: 4 vertices and 6 indices a quad; the first `drawn` indices count.
// `serial` names the set for its whole life; the versions tell when to rewrite the buffers.
struct LineMesh {
  quint64 serial = 0;
  const std::vector<QVector3D>* vertices = nullptr;
  const std::vector<quint32>* indices = nullptr;
  int drawn = 0;
  int meshVersion = 0, vertexVersion = 0;
  QMatrix4x4 world;
  QColor color;
  float opacity = 1;
  QVector3D centre; // where it sorts, in the world
};

class SceneRenderer {
public:
  using ImageSource = std::function<const QImage*(const QString& key)>;

  SceneRenderer();
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // In a current context; false when it offers no OpenGL 3.3 core functions or a shader fails.
  bool initialize();
  bool ready() const { return ready_; }
  // Frees every GL object; the context must be current.
  void release();

  void begin(const Camera& camera);
  // The tree under root, each mesh at its node's world transform.
  void add(const Node& root);
  // One mesh; it sorts by `sortAt` (world) when given, else by its own origin. Items with the same
  // sort point keep the order they were added in.
  void add(const QMatrix4x4& world, const Mesh& mesh, const Material& material, float opacity,
           std::optional<QVector3D> sortAt = std::nullopt);
  void addLines(const LineMesh& lines);
  // Clears to the background and draws everything added since begin(), far to near. `keep` says
  // whether a texture's picture is still wanted; textures it refuses are deleted.
  void finish(QColor background, const ImageSource& images, const std::function<bool(const QString&)>& keep = {});

  int textureCount() const { return int(textures_.size()); }
  int lastDrawCalls() const { return drawCalls_; }

private:
  struct Item {
    QMatrix4x4 world;
    Mesh mesh;
    Material material;
    float opacity;
    int lines = -1; // index into lines_, for a line mesh
    float depth;
    unsigned texture = 0; // the material's texture, once made
  };
  struct UnlitUniforms {
    int mvp = -1, color = -1, textured = -1;
  };
  struct GlassUniforms {
    int mvp = -1, model = -1, normalMatrix = -1, base = -1, opacity = -1, eye = -1;
  };
  struct GlLines;
  void walk(const Node& node, const QMatrix4x4& parent, float opacity);
  // The texture of a picture, made with its mipmaps on first use; 0 for none.
  unsigned texture(const QString& key, const ImageSource& images);
  void drawLines(const LineMesh& mesh, const QMatrix4x4& viewProjection);

  QOpenGLFunctions_3_3_Core* gl_ = nullptr;
  bool ready_ = false;
  std::unique_ptr<QOpenGLShaderProgram> unlit_, glass_;
  UnlitUniforms unlitAt_;
  GlassUniforms glassAt_;
  unsigned quadVao_ = 0, quadVbo_ = 0, quadIbo_ = 0, boxVao_ = 0, boxVbo_ = 0, boxIbo_ = 0;
  Camera camera_;
  std::vector<Item> items_;
  std::vector<const Item*> order_; // kept between frames, so that sorting allocates nothing
  std::vector<LineMesh> lines_;
  std::unordered_map<quint64, std::unique_ptr<GlLines>> glLines_;
  QHash<QString, unsigned> textures_;
  quint64 frame_ = 0;
  int drawCalls_ = 0;
};

} // namespace KestrovaSpace
