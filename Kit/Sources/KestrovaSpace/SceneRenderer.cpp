/*
 * Draws quads, boxes and line meshes with OpenGL 3.3 core, blended from far to near. Once
 * initialize() has succeeded, a frame is begin(), then add() and addLines(), which only queue
 * items, then finish(), which makes the textures, sorts and draws. begin() has to come first,
 * because depths and billboard turns are worked out from its camera while items are queued.
 * Textures are kept by key and line buffers by serial from frame to frame, until finish() drops
 * them or release() deletes everything. The GL context must be current for initialize(), finish()
 * and release().
 */
#include "KestrovaSpace/SceneRenderer.h"

#include "KestrovaSpace/MipChain.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>
#include <QOpenGLVersionFunctionsFactory>

#include <QVector4D>

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

namespace KestrovaSpace {

namespace {

// The locations match the attribute numbers set in initialize() and drawLines(). Line meshes
// supply positions only; their uv is never sampled because textured is 0 for them.
const char* kUnlitVertex = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 2) in vec2 uv;
uniform mat4 mvp;
out vec2 vUv;
void main() {
  vUv = uv;
  gl_Position = mvp * vec4(position, 1.0);
})";

// The picture is multiplied by the colour, so white shows it unchanged, and the item's opacity
// arrives as the colour's alpha. The test on t.a avoids dividing by zero where the picture is
// fully transparent.
const char* kUnlitFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D picture;
uniform int textured;
uniform vec4 color;
out vec4 fragment;
void main() {
  vec4 c = color;
  if (textured != 0) {
    // The pictures are premultiplied (their levels filter without dark fringes); blending takes
    // straight colour.
    vec4 t = texture(picture, vUv);
    if (t.a > 0.0) t.rgb /= t.a;
    c *= t;
  }
  fragment = c;
})";

// Normals go through their own matrix because the model matrix carries the mesh's size: under
// uneven scaling it would tilt them off the surface.
const char* kGlassVertex = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
uniform mat4 mvp;
uniform mat4 model;
uniform mat3 normalMatrix;
out vec3 vWorld;
out vec3 vNormal;
void main() {
  vWorld = (model * vec4(position, 1.0)).xyz;
  vNormal = normalMatrix * normal;
  gl_Position = mvp * vec4(position, 1.0);
})";

// Blinn-Phong under three directional lights, with a Fresnel rim that brightens and thickens the
// glass towards grazing angles.
const char* kGlassFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
uniform vec3 eye;
uniform vec3 base;
uniform float opacity;
uniform vec3 lightDir[3];
uniform float lightPower[3];
out vec4 fragment;
void main() {
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 v = normalize(eye - vWorld);
  vec3 diffuse = vec3(0.0);
  float specular = 0.0;
  for (int i = 0; i < 3; ++i) {
    vec3 l = -lightDir[i];
    diffuse += base * max(dot(n, l), 0.0) * lightPower[i];
    vec3 h = normalize(l + v);
    specular += pow(max(dot(n, h), 0.0), 96.0) * lightPower[i];
  }
  vec3 c = base * 0.55 + diffuse * 0.35;
  float fresnel = pow(1.0 - max(dot(n, v), 0.0), 3.0);
  c = mix(c, vec3(1.0), fresnel * 0.5) + vec3(specular) * 0.6;
  fragment = vec4(min(c, vec3(1.0)), clamp(opacity + fresnel * (1.0 - opacity) * 0.6 + specular * 0.4, 0.0, 1.0));
})";

// The lights' directions of travel and their strengths (the strongest is 1).
const std::array<QVector3D, 3> kLightDirs = {QVector3D(-0.5f, -1, -0.6f).normalized(), QVector3D(0.7f, -0.4f, 0.8f).normalized(),
                                             QVector3D(0, 0.6f, -1).normalized()};
// Matched by index with kLightDirs; both lengths are also fixed as 3 in the glass shader and in
// the loop that sets the uniforms.
const std::array<float, 3> kLightPower = {1.0f, 0.5f, 0.375f};

// Position, normal, uv.
struct Vertex {
  float p[3], n[3], uv[2];
};

// Compiles and links in the current context. On failure the log is printed and null returned,
// which makes initialize() fail.
std::unique_ptr<QOpenGLShaderProgram> program(const char* vertex, const char* fragment) {
  auto p = std::make_unique<QOpenGLShaderProgram>();
  if (!p->addShaderFromSourceCode(QOpenGLShader::Vertex, vertex) || !p->addShaderFromSourceCode(QOpenGLShader::Fragment, fragment) ||
      !p->link()) {
    qWarning("[space] shader: %s", qPrintable(p->log()));
    return nullptr;
  }
  return p;
}

} // namespace

// The GL side of one line mesh, found by its serial. The versions tell drawLines() what has to be
// uploaded again and start at -1, so that a new slot gets its full upload; usedAt is the frame
// that last drew it, which finish() checks when it clears out.
struct SceneRenderer::GlLines {
  unsigned vao = 0, vbo = 0, ibo = 0;
  int meshVersion = -1, vertexVersion = -1;
  quint64 usedAt = 0;
};

// f, r and u must be perpendicular unit vectors, as nothing here normalises them. The view's rows
// are r, u and -f, so the camera looks down its own -z: with the eye at (0, 0, 5) and f = (0, 0,
// -1), the origin lands at z = -5.
Camera lookCamera(QVector3D eye, QVector3D f, QVector3D r, QVector3D u, float fovy, float aspect, float near, float far) {
  Camera c;
  c.eye = eye;
  c.forward = f;
  c.view = QMatrix4x4(r.x(), r.y(), r.z(), -QVector3D::dotProduct(r, eye), u.x(), u.y(), u.z(), -QVector3D::dotProduct(u, eye), -f.x(),
                      -f.y(), -f.z(), QVector3D::dotProduct(f, eye), 0, 0, 0, 1);
  c.projection.perspective(fovy, aspect, near, far);
  // The turn from camera to world. A billboard that takes it has its x along r, its y along u and
  // its +z pointing back at the viewer.
  c.orientation = QQuaternion::fromAxes(r, u, -f);
  return c;
}

SceneRenderer::SceneRenderer() = default;

SceneRenderer::~SceneRenderer() = default;

bool SceneRenderer::initialize() {
  QOpenGLContext* context = QOpenGLContext::currentContext();
  if (!context || context->format().version() < qMakePair(3, 3)) return false;
  gl_ = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_3_Core>(context);
  if (!gl_ || !gl_->initializeOpenGLFunctions()) return false;
  unlit_ = program(kUnlitVertex, kUnlitFragment);
  glass_ = program(kGlassVertex, kGlassFragment);
  if (!unlit_ || !glass_) return false;
  unlitAt_ = {unlit_->uniformLocation("mvp"), unlit_->uniformLocation("color"), unlit_->uniformLocation("textured")};
  glassAt_ = {glass_->uniformLocation("mvp"), glass_->uniformLocation("model"), glass_->uniformLocation("normalMatrix"),
              glass_->uniformLocation("base"), glass_->uniformLocation("opacity"), glass_->uniformLocation("eye")};
  // Uniforms that never change.
  unlit_->bind();
  // Texture unit 0, the one finish() binds pictures to. A program has to be bound while its
  // uniforms are set.
  unlit_->setUniformValue("picture", 0);
  glass_->bind();
  for (int k = 0; k < 3; ++k) {
    glass_->setUniformValue(QStringLiteral("lightDir[%1]").arg(k).toLatin1().constData(), kLightDirs[size_t(k)]);
    glass_->setUniformValue(QStringLiteral("lightPower[%1]").arg(k).toLatin1().constData(), kLightPower[size_t(k)]);
  }
  glass_->release();

  // Fills one vertex array with its two buffers. The index buffer's binding is stored in the
  // vertex array, so it is bound while that is current and the vertex array is released last;
  // drawing then needs only the vertex array.
  const auto upload = [this](unsigned& vao, unsigned& vbo, unsigned& ibo, const std::vector<Vertex>& vertices,
                             const std::vector<quint32>& indices) {
    gl_->glGenVertexArrays(1, &vao);
    gl_->glBindVertexArray(vao);
    gl_->glGenBuffers(1, &vbo);
    gl_->glBindBuffer(GL_ARRAY_BUFFER, vbo);
    gl_->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(Vertex)), vertices.data(), GL_STATIC_DRAW);
    gl_->glGenBuffers(1, &ibo);
    gl_->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    gl_->glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(quint32)), indices.data(), GL_STATIC_DRAW);
    gl_->glEnableVertexAttribArray(0);
    gl_->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, p)));
    gl_->glEnableVertexAttribArray(1);
    gl_->glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, n)));
    gl_->glEnableVertexAttribArray(2);
    gl_->glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
    gl_->glBindVertexArray(0);
  };
  // The quad's picture stands upright: its top row at +y.
  upload(quadVao_, quadVbo_, quadIbo_,
         {{{-0.5f, -0.5f, 0}, {0, 0, 1}, {0, 1}}, {{0.5f, -0.5f, 0}, {0, 0, 1}, {1, 1}}, {{0.5f, 0.5f, 0}, {0, 0, 1}, {1, 0}},
          {{-0.5f, 0.5f, 0}, {0, 0, 1}, {0, 0}}},
         {0, 1, 2, 0, 2, 3});
  // Each face counter-clockwise seen from outside: u × v is its normal.
  std::vector<Vertex> box;
  std::vector<quint32> boxIndices;
  const QVector3D faces[6][3] = {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                                 {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                                 {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},   {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}};
  for (const auto& [n, u, v] : faces) {
    // Each face has four corners of its own, because a shared corner could carry only one normal:
    // 24 vertices and 36 indices in all. b is the face's first vertex.
    const quint32 b = quint32(box.size());
    const std::pair<int, int> corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& [su, sv] : corners) {
      const QVector3D p = n * 0.5f + u * (0.5f * float(su)) + v * (0.5f * float(sv));
      // v runs downwards, so sv = 1, the upper edge of a side face, gets v = 0, the picture's top
      // row.
      box.push_back({{p.x(), p.y(), p.z()}, {n.x(), n.y(), n.z()}, {float(su + 1) / 2, float(1 - sv) / 2}});
    }
    for (quint32 i : {0u, 1u, 2u, 0u, 2u, 3u}) boxIndices.push_back(b + i);
  }
  upload(boxVao_, boxVbo_, boxIbo_, box, boxIndices);
  // Set only when everything above worked; callers check it before they draw.
  ready_ = true;
  return true;
}

void SceneRenderer::release() {
  if (!gl_) return;
  for (const unsigned t : std::as_const(textures_)) gl_->glDeleteTextures(1, &t);
  textures_.clear();
  for (auto& [serial, l] : glLines_) {
    gl_->glDeleteVertexArrays(1, &l->vao);
    gl_->glDeleteBuffers(1, &l->vbo);
    gl_->glDeleteBuffers(1, &l->ibo);
  }
  glLines_.clear();
  for (unsigned* vao : {&quadVao_, &boxVao_})
    if (*vao) gl_->glDeleteVertexArrays(1, vao);
  for (unsigned* b : {&quadVbo_, &quadIbo_, &boxVbo_, &boxIbo_})
    if (*b) gl_->glDeleteBuffers(1, b);
  // Zeroed names and emptied maps make a second call harmless, which matters as both the context's
  // signal and a view's destructor may lead here.
  quadVao_ = boxVao_ = quadVbo_ = quadIbo_ = boxVbo_ = boxIbo_ = 0;
  unlit_.reset();
  glass_.reset();
  ready_ = false;
}

void SceneRenderer::begin(const Camera& camera) {
  camera_ = camera;
  items_.clear();
  lines_.clear();
}

void SceneRenderer::walk(const Node& node, const QMatrix4x4& parent, float opacity) {
  // A disabled node hides its whole subtree.
  if (!node.enabled) return;
  QMatrix4x4 world = parent;
  world.translate(node.position);
  if (node.billboard) {
    // Keep the translation, take the camera's turn.
    QMatrix4x4 turned;
    // Only the node's place survives from its parents, not their rotation, so cards travel round
    // with a turning ring and still face the camera.
    turned.translate(world.map(QVector3D()));
    turned.rotate(camera_.orientation);
    world = turned;
  } else {
    world.rotate(node.orientation);
  }
  // Opacities multiply down the tree: 0.5 below 0.5 shows at 0.25.
  const float o = opacity * node.opacity;
  if (node.mesh) add(world, *node.mesh, node.material, o);
  for (const auto& child : node.children) walk(*child, world, o);
}

void SceneRenderer::add(const Node& root) { walk(root, QMatrix4x4(), 1); }

void SceneRenderer::add(const QMatrix4x4& world, const Mesh& mesh, const Material& material, float opacity,
                        std::optional<QVector3D> sortAt) {
  QMatrix4x4 scaled = world;
  // The size goes into a copy for this mesh only. walk() hands children the unscaled matrix, so
  // their positions stay in plain scene units.
  scaled.scale(mesh.size);
  const QVector3D at = sortAt.value_or(world.map(QVector3D()));
  // Depth is the distance along the view direction, not from the eye itself: 3 ahead and 4 to the
  // side counts as 3. The -1 says that the item is no line mesh.
  items_.push_back({scaled, mesh, material, opacity, -1, QVector3D::dotProduct(camera_.forward, at - camera_.eye)});
}

void SceneRenderer::addLines(const LineMesh& lines) {
  if (!lines.vertices || !lines.indices || lines.drawn <= 0) return;
  lines_.push_back(lines);
  // The item holds an index instead of a pointer because lines_ may move its elements as it grows.
  Item item{lines.world, {}, {}, lines.opacity, int(lines_.size()) - 1,
            QVector3D::dotProduct(camera_.forward, lines.centre - camera_.eye)};
  item.material.color = lines.color;
  // Lines write no depth, so they cannot hide what is drawn after them.
  item.material.writesDepth = false;
  items_.push_back(item);
}

// Gives the texture for a key, made on first use, or 0 when there is no picture. A failure is not
// remembered, so the source is asked again next frame; a success is, so a new picture under a key
// already in use does not show while its texture is kept.
unsigned SceneRenderer::texture(const QString& key, const ImageSource& images) {
  if (key.isEmpty()) return 0;
  if (const auto it = textures_.constFind(key); it != textures_.constEnd()) return *it;
  const QImage* image = images ? images(key) : nullptr;
  if (!image || image->isNull()) return 0;
  const std::vector<QImage> levels = mipChain(*image);
  unsigned t = 0;
  gl_->glGenTextures(1, &t);
  if (!t) return 0;
  gl_->glBindTexture(GL_TEXTURE_2D, t);
  gl_->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // Without this limit OpenGL expects a chain down to 1 × 1, and one cut short by a failed
  // allocation would leave the texture incomplete.
  gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(levels.size()) - 1);
  for (size_t level = 0; level < levels.size(); ++level) {
    const QImage& l = levels[level];
    // Counted in pixels, four bytes each, in case the image's rows are padded. It is global state
    // and goes back to 0 after the loop.
    gl_->glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(l.bytesPerLine() / 4));
    // Each pixel one 0xAARRGGBB word, as the picture keeps it: copied, not converted.
    gl_->glTexImage2D(GL_TEXTURE_2D, GLint(level), GL_RGBA8, l.width(), l.height(), 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                      l.constBits());
  }
  gl_->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  textures_.insert(key, t);
  return t;
}

// Uploads what changed in a line mesh and draws it. The unlit program must already be bound with
// its colour set, which finish() does just before the call.
void SceneRenderer::drawLines(const LineMesh& mesh, const QMatrix4x4& viewProjection) {
  auto& slot = glLines_[mesh.serial];
  if (!slot) {
    slot = std::make_unique<GlLines>();
    gl_->glGenVertexArrays(1, &slot->vao);
    gl_->glGenBuffers(1, &slot->vbo);
    gl_->glGenBuffers(1, &slot->ibo);
    gl_->glBindVertexArray(slot->vao);
    gl_->glBindBuffer(GL_ARRAY_BUFFER, slot->vbo);
    gl_->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, slot->ibo);
    gl_->glEnableVertexAttribArray(0);
    // The attribute remembers the vertex buffer bound at this moment, so that buffer has to be
    // bound first.
    gl_->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(QVector3D), nullptr);
  }
  GlLines& l = *slot;
  l.usedAt = frame_;
  gl_->glBindVertexArray(l.vao);
  // The vertex array does not restore this binding, and the uploads below write to whichever
  // buffer is bound here.
  gl_->glBindBuffer(GL_ARRAY_BUFFER, l.vbo);
  if (l.meshVersion != mesh.meshVersion) {
    // A new mesh: both buffers at its full capacity, the indices written once.
    gl_->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mesh.vertices->size() * sizeof(QVector3D)), mesh.vertices->data(), GL_DYNAMIC_DRAW);
    gl_->glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.indices->size() * sizeof(quint32)), mesh.indices->data(), GL_STATIC_DRAW);
    l.meshVersion = mesh.meshVersion;
    l.vertexVersion = mesh.vertexVersion;
  } else if (l.vertexVersion != mesh.vertexVersion) {
    // The same mesh with moved quads: only the quads drawn are rewritten, in place.
    const size_t count = std::min(mesh.vertices->size(), size_t(mesh.drawn / 6 * 4));
    gl_->glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(count * sizeof(QVector3D)), mesh.vertices->data());
    l.vertexVersion = mesh.vertexVersion;
  }
  unlit_->setUniformValue(unlitAt_.mvp, viewProjection * mesh.world);
  gl_->glDrawElements(GL_TRIANGLES, mesh.drawn, GL_UNSIGNED_INT, nullptr);
  ++drawCalls_;
}

void SceneRenderer::finish(QColor background, const ImageSource& images, const std::function<bool(const QString&)>& keep) {
  // Advanced before drawing because drawLines() stamps its slots with it and the clean-up at the
  // end compares against it.
  ++frame_;
  drawCalls_ = 0;
  gl_->glClearColor(float(background.redF()), float(background.greenF()), float(background.blueF()), 1);
  // glClear() obeys the depth mask, so writing must be on or the old depths would stay.
  gl_->glDepthMask(GL_TRUE);
  gl_->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  gl_->glEnable(GL_BLEND);
  // Colour blends over what is behind; the frame's alpha stays opaque.
  gl_->glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // With "less or equal", a part at exactly the same depth as an earlier one still draws over it.
  gl_->glDepthFunc(GL_LEQUAL);

  // Every texture of the frame before its first draw: a software renderer flushes the drawing
  // queued so far whenever a texture is made between draws.
  for (Item& i : items_)
    if (i.lines < 0 && i.material.kind == Material::Kind::unlit) i.texture = texture(i.material.texture, images);

  // Far to near; equal depths (the parts of one card) keep the order they were added in.
  order_.clear();
  // These pointers go into items_, which must not grow until the drawing loop is done.
  for (const Item& i : items_) order_.push_back(&i);
  std::stable_sort(order_.begin(), order_.end(), [](const Item* a, const Item* b) { return a->depth > b->depth; });

  const QMatrix4x4 vp = camera_.projection * camera_.view;
  QOpenGLShaderProgram* bound = nullptr;
  // Binds a program only when it changes. bound starts empty in every frame, so the glass shader
  // gets the current eye the first time it is used.
  const auto use = [&](QOpenGLShaderProgram* p) {
    if (bound == p) return;
    p->bind();
    bound = p;
    if (p == glass_.get()) p->setUniformValue(glassAt_.eye, camera_.eye);
  };
  for (const Item* item : order_) {
    const Material& m = item->material;
    const float opacity = m.opacity * item->opacity;
    // A line mesh skipped here is not stamped either, so its buffers are deleted below and made
    // anew once it shows again.
    if (opacity <= 0) continue;
    if (m.cull == Cull::none) {
      gl_->glDisable(GL_CULL_FACE);
    } else {
      gl_->glEnable(GL_CULL_FACE);
      gl_->glCullFace(m.cull == Cull::back ? GL_BACK : GL_FRONT);
    }
    if (m.readsDepth) gl_->glEnable(GL_DEPTH_TEST);
    else gl_->glDisable(GL_DEPTH_TEST);
    gl_->glDepthMask(m.writesDepth ? GL_TRUE : GL_FALSE);
    if (item->lines >= 0) {
      use(unlit_.get());
      unlit_->setUniformValue(unlitAt_.textured, 0);
      const QColor c = m.color;
      unlit_->setUniformValue(unlitAt_.color, QVector4D(float(c.redF()), float(c.greenF()), float(c.blueF()), opacity));
      drawLines(lines_[size_t(item->lines)], vp);
      continue;
    }
    if (m.kind == Material::Kind::glass) {
      use(glass_.get());
      glass_->setUniformValue(glassAt_.mvp, vp * item->world);
      glass_->setUniformValue(glassAt_.model, item->world);
      glass_->setUniformValue(glassAt_.normalMatrix, item->world.normalMatrix());
      glass_->setUniformValue(glassAt_.base, QVector3D(float(m.color.redF()), float(m.color.greenF()), float(m.color.blueF())));
      glass_->setUniformValue(glassAt_.opacity, opacity);
    } else {
      use(unlit_.get());
      if (item->texture) {
        gl_->glActiveTexture(GL_TEXTURE0);
        gl_->glBindTexture(GL_TEXTURE_2D, item->texture);
      }
      // Without a texture the quad or box shows in its plain colour.
      unlit_->setUniformValue(unlitAt_.textured, item->texture ? 1 : 0);
      unlit_->setUniformValue(unlitAt_.mvp, vp * item->world);
      unlit_->setUniformValue(unlitAt_.color, QVector4D(float(m.color.redF()), float(m.color.greenF()), float(m.color.blueF()), opacity));
    }
    if (item->mesh.kind == MeshKind::box) {
      gl_->glBindVertexArray(boxVao_);
      // Six faces of two triangles each, as initialize() built them.
      gl_->glDrawElements(GL_TRIANGLES, 36, GL_UNSIGNED_INT, nullptr);
    } else {
      gl_->glBindVertexArray(quadVao_);
      gl_->glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
    }
    ++drawCalls_;
  }
  gl_->glBindVertexArray(0);
  // Leaves depth writing on and culling off for whatever draws in this context next.
  gl_->glDepthMask(GL_TRUE);
  gl_->glDisable(GL_CULL_FACE);
  if (bound) bound->release();

  // Line buffers of sets that were not drawn this frame, and pictures their source let go.
  for (auto it = glLines_.begin(); it != glLines_.end();) {
    // A slot with an older stamp was not drawn in this frame. erase() returns the next entry, so
    // the loop advances itself only when it keeps one.
    if (it->second->usedAt == frame_) {
      ++it;
      continue;
    }
    gl_->glDeleteVertexArrays(1, &it->second->vao);
    gl_->glDeleteBuffers(1, &it->second->vbo);
    gl_->glDeleteBuffers(1, &it->second->ibo);
    it = glLines_.erase(it);
  }
  // Without a keep function, textures stay until release().
  if (keep) {
    for (auto it = textures_.begin(); it != textures_.end();) {
      if (keep(it.key())) {
        ++it;
        continue;
      }
      // The name is read from the entry, so it has to be deleted before the entry is erased.
      gl_->glDeleteTextures(1, &it.value());
      it = textures_.erase(it);
    }
  }
}

} // namespace KestrovaSpace
