// Scenes the core wrote (every diagram of the sample project, scenes/sample-project.jsonl, one
// document a line) and the hand-made test scenes prepare exactly as recorded: every item's kind,
// owner, clip, bounds, paths, dash pieces and paints, bit for bit (reference/prepared-scenes.txt,
// a digest per item). Text metrics depend on the installed fonts, so a text item is recorded
// without them and compared instead with the same item prepared in a scene of its own.
//
// KESTROVA_RENDER_WRITE_REFERENCES=1 writes the record anew from the code at hand.
#include "KestrovaRender/PreparedScene.h"
#include "RenderTestSupport.h"

#include <QFile>
#include <QLinearGradient>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using json = nlohmann::json;

// Exact: hexadecimal floating point keeps every bit.
void put(std::string& out, double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, " %a", v);
  out += buf;
}
void put(std::string& out, const QPointF& p) {
  put(out, p.x());
  put(out, p.y());
}
void put(std::string& out, const QRectF& r) {
  put(out, r.x());
  put(out, r.y());
  put(out, r.width());
  put(out, r.height());
}
void put(std::string& out, const QColor& c) {
  const QRgba64 v = c.rgba64();
  char buf[64];
  std::snprintf(buf, sizeof buf, " c%d:%" PRIx64, int(c.spec()), quint64(v));
  out += buf;
}
void put(std::string& out, const std::optional<QColor>& c) {
  if (c) {
    put(out, *c);
  } else {
    out += " -";
  }
}
void put(std::string& out, const QString& s) { out += ' ' + json(s.toStdString()).dump(); }
void put(std::string& out, const QPainterPath& path) {
  out += " path" + std::to_string(int(path.fillRule())) + ':' + std::to_string(path.elementCount());
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    out += ' ' + std::to_string(int(e.type));
    put(out, e.x);
    put(out, e.y);
  }
}
void put(std::string& out, const std::optional<QBrush>& brush) {
  if (!brush) {
    out += " nofill";
    return;
  }
  out += " brush" + std::to_string(int(brush->style()));
  if (const auto* g = static_cast<const QLinearGradient*>(brush->gradient())) {
    put(out, g->start());
    put(out, g->finalStop());
    out += ' ' + std::to_string(int(g->spread())) + ' ' + std::to_string(int(g->coordinateMode()));
    for (const auto& [offset, color] : g->stops()) {
      put(out, offset);
      put(out, color);
    }
  } else {
    put(out, brush->color());
  }
}

// What preparation made of one item, fonts' measures left out.
std::string describe(const Prepared& item) {
  std::string out = item.t.toStdString();
  out += " o" + (item.owner ? std::to_string(*item.owner) : std::string("-"));
  out += " c" + (item.clip ? std::to_string(*item.clip) : std::string("-"));
  if (const auto* shape = std::get_if<PreparedShape>(&item.kind)) {
    put(out, item.bounds);
    put(out, shape->path);
    put(out, shape->fill);
    put(out, shape->stroke);
    put(out, shape->width);
    out += " dash";
    if (shape->dash) {
      for (const double l : *shape->dash) put(out, l);
    }
    put(out, shape->strokePath);
  } else if (const auto* text = std::get_if<PreparedText>(&item.kind)) {
    put(out, text->scale);
    put(out, text->fill);
    put(out, text->stroke);
    put(out, text->strokeWidth);
    out += text->strokeFirst ? " first" : " last";
    if (text->turn) {
      put(out, text->turn->centre);
      put(out, text->turn->degrees);
    }
  } else if (const auto* image = std::get_if<PreparedImage>(&item.kind)) {
    put(out, item.bounds);
    put(out, image->ref);
    put(out, image->frame);
  }
  return out;
}

std::string describeScene(const PreparedScene& scene) {
  std::string out;
  put(out, scene.name);
  put(out, scene.diagramType);
  put(out, scene.paper);
  put(out, scene.box);
  for (auto it = scene.counts.constBegin(); it != scene.counts.constEnd(); ++it) {
    put(out, it.key());
    out += ' ' + std::to_string(it.value());
  }
  for (const SceneShape& shape : scene.shapes) {
    put(out, shape.id);
    put(out, shape.type);
    put(out, shape.label);
    put(out, shape.frame);
    out += shape.isConnector ? " connector" : " shape";
    if (shape.ends) {
      for (const double e : *shape.ends) put(out, e);
    }
  }
  for (const QString& h : scene.hide) put(out, h);
  put(out, scene.generation);
  for (const QPainterPath& clip : scene.clips()) put(out, clip);
  return out;
}

std::string exactly(const QPainterPath& path) {
  std::string out;
  put(out, path);
  return out;
}

std::string digest(const std::string& text) {
  std::uint64_t h = 14695981039346656037ull; // FNV-1a
  for (const unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char buf[20];
  std::snprintf(buf, sizeof buf, "%016" PRIx64, h);
  return buf;
}

struct Document {
  std::string name;
  QByteArray text;
};

std::vector<Document> documents() {
  std::vector<Document> out;
  QFile lines(RenderTest::sourceDir() + QStringLiteral("/scenes/sample-project.jsonl"));
  EXPECT_TRUE(lines.open(QIODevice::ReadOnly));
  int n = 0;
  while (!lines.atEnd()) {
    const QByteArray line = lines.readLine().trimmed();
    if (!line.isEmpty()) out.push_back({"sample-project." + std::to_string(n++), line});
  }
  for (const char* name : {"shapes", "clips", "text"}) out.push_back({name, RenderTest::sceneDocument(name)});
  return out;
}

QString recordPath() { return RenderTest::sourceDir() + QStringLiteral("/reference/prepared-scenes.txt"); }

// "<document> scene <digest>" and "<document> <item> <t> <digest>" lines.
std::vector<std::string> record(const std::vector<Document>& docs) {
  std::vector<std::string> out;
  for (const Document& doc : docs) {
    const PreparedScene scene = PreparedScene::fromJson(doc.text);
    out.push_back(doc.name + " scene " + digest(describeScene(scene)));
    for (qsizetype i = 0; i < scene.itemCount(); ++i) {
      const Prepared& item = scene.items()[std::size_t(i)];
      out.push_back(doc.name + ' ' + std::to_string(i) + ' ' + item.t.toStdString() + ' ' + digest(describe(item)));
    }
  }
  return out;
}

} // namespace

TEST(CoreScenes, PrepareAsRecorded) {
  const auto docs = documents();
  ASSERT_EQ(docs.size(), 21u);
  const std::vector<std::string> now = record(docs);
  if (qEnvironmentVariableIntValue("KESTROVA_RENDER_WRITE_REFERENCES") == 1) {
    QFile file(recordPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    for (const std::string& line : now) file.write(QByteArray::fromStdString(line + '\n'));
    GTEST_SKIP() << "prepared scenes recorded";
  }
  QFile file(recordPath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << recordPath().toStdString();
  std::vector<std::string> recorded;
  while (!file.atEnd()) recorded.push_back(file.readLine().trimmed().toStdString());
  ASSERT_EQ(now.size(), recorded.size());
  int shown = 0;
  for (std::size_t i = 0; i < now.size() && shown < 10; ++i) {
    if (now[i] != recorded[i]) {
      ++shown;
      ADD_FAILURE() << "prepared now: " << now[i] << "\nrecorded:     " << recorded[i];
    }
  }
}

// Shared typesetting (lines, faces, halo outlines) gives every text item what it gets alone.
TEST(CoreScenes, TextAsInASceneOfItsOwn) {
  for (const Document& doc : documents()) {
    const PreparedScene scene = PreparedScene::fromJson(doc.text);
    json whole = json::parse(doc.text.toStdString());
    const json items = whole["items"];
    whole.erase("captionsFrom");
    std::size_t at = 0; // the prepared item of items[i]: items that draw nothing are left out
    for (const json& def : items) {
      whole["items"] = json::array({def});
      const PreparedScene alone = PreparedScene::fromJson(QByteArray::fromStdString(whole.dump()));
      if (alone.itemCount() == 0) continue;
      ASSERT_LT(at, std::size_t(scene.itemCount())) << doc.name;
      const Prepared& item = scene.items()[at++];
      const auto* text = std::get_if<PreparedText>(&item.kind);
      if (!text) continue;
      const auto& single = std::get<PreparedText>(alone.items()[0].kind);
      const std::string where = doc.name + ": " + def.dump();
      EXPECT_EQ(item.bounds, alone.items()[0].bounds) << where;
      EXPECT_EQ(text->origin, single.origin) << where;
      EXPECT_EQ(text->line->width, single.line->width) << where;
      EXPECT_EQ(text->line->ascent, single.line->ascent) << where;
      EXPECT_EQ(text->line->descent, single.line->descent) << where;
      ASSERT_EQ(text->line->runs.size(), single.line->runs.size()) << where;
      for (std::size_t r = 0; r < single.line->runs.size(); ++r) {
        const SceneLine::Run& a = text->line->runs[r];
        const SceneLine::Run& b = single.line->runs[r];
        EXPECT_EQ(scene.faces()[std::size_t(a.face)], alone.faces()[std::size_t(b.face)]) << where;
        EXPECT_EQ(a.glyphs, b.glyphs) << where;
        EXPECT_EQ(a.positions, b.positions) << where;
      }
      EXPECT_EQ(exactly(text->halo), exactly(single.halo)) << where;
      EXPECT_EQ(exactly(text->outlines), exactly(single.outlines)) << where;
      EXPECT_EQ(exactly(text->line->outlines), exactly(single.line->outlines)) << where;
    }
    EXPECT_EQ(at, std::size_t(scene.itemCount())) << doc.name;
  }
}

namespace {

// Everything preparation made of one item, fonts' measures and faces included: two items of
// scenes prepared on the same machine compare equal exactly when they draw the same.
std::string describeFully(const PreparedScene& scene, const Prepared& item) {
  std::string out = describe(item);
  if (const auto* text = std::get_if<PreparedText>(&item.kind)) {
    put(out, item.bounds);
    put(out, text->origin);
    put(out, text->line->width);
    put(out, text->line->ascent);
    put(out, text->line->descent);
    for (const SceneLine::Run& run : text->line->runs) {
      const SceneFace& face = scene.faces()[std::size_t(run.face)];
      put(out, face.family);
      out += ' ' + std::to_string(face.weight) + ' ' + std::to_string(int(face.style));
      put(out, face.pixelSize);
      for (const quint32 glyph : run.glyphs) out += ' ' + std::to_string(glyph);
      for (const QPointF& p : run.positions) put(out, p);
    }
    put(out, text->halo);
    put(out, text->outlines);
    put(out, text->line->outlines);
  }
  return out;
}

} // namespace

// A large scene is prepared in parts on several threads; each of its items comes out exactly as
// in a small scene prepared on one. The hand-made scenes and the sample project's largest one
// between them hold every kind of item.
TEST(CoreScenes, LargeAsSmall) {
  constexpr std::size_t large = 8200; // three parts
  std::vector<Document> docs = documents();
  const auto largest = std::max_element(docs.begin(), docs.end() - 3, [](const Document& a, const Document& b) {
    return a.text.size() < b.text.size();
  });
  docs.erase(docs.begin(), largest);
  docs.erase(docs.begin() + 1, docs.end() - 3);
  ASSERT_EQ(docs.size(), 4u);
  for (const Document& doc : docs) {
    const PreparedScene small = PreparedScene::fromJson(doc.text);
    json whole = json::parse(doc.text.toStdString());
    const json items = whole["items"];
    if (items.empty() || small.itemCount() == 0) continue;
    whole.erase("captionsFrom");
    json many = json::array();
    while (many.size() < large) {
      for (const json& item : items) many.push_back(item);
    }
    whole["items"] = many;
    const PreparedScene big = PreparedScene::fromJson(QByteArray::fromStdString(whole.dump()));
    const std::size_t copies = many.size() / items.size(), n = std::size_t(small.itemCount());
    ASSERT_EQ(std::size_t(big.itemCount()), copies * n) << doc.name;
    for (auto it = small.counts.constBegin(); it != small.counts.constEnd(); ++it)
      EXPECT_EQ(big.counts.value(it.key()), it.value() * qint64(copies)) << doc.name << ' ' << it.key().toStdString();
    std::vector<std::string> wanted;
    for (const Prepared& item : small.items()) wanted.push_back(describeFully(small, item));
    int shown = 0;
    for (std::size_t i = 0; i < copies * n && shown < 5; ++i) {
      const std::string got = describeFully(big, big.items()[i]), &want = wanted[i % n];
      if (got != want) {
        ++shown;
        ADD_FAILURE() << doc.name << " item " << i << "\nlarge: " << got.substr(0, 400) << "\nsmall: " << want.substr(0, 400);
      }
    }
  }
}
