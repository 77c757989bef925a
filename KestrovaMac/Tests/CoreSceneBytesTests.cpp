// Scenes that the core hands over as UTF-8 bytes rather than as a script string.
#include "CoreTestSupport.h"

#include "KestrovaRender/PreparedScene.h"

#include <gtest/gtest.h>

using namespace CoreTest;

namespace {

// A core whose scene is the UTF-8 bytes of a small document named by the test.
const char* kStandIn = R"JS(
var sceneName = [];
var KestrovaCore = {
  init: function () { return Promise.resolve(); },
  scene: function () {
    var head = '{"name":"', tail = '","viewBox":[0,0,10,10],"font":"x","gradients":{},"clips":[],"items":[]}';
    var bytes = [];
    for (var i = 0; i < head.length; i++) bytes.push(head.charCodeAt(i));
    bytes = bytes.concat(sceneName);
    for (var i = 0; i < tail.length; i++) bytes.push(tail.charCodeAt(i));
    return new Uint8Array(bytes);
  }
};
)JS";

} // namespace

TEST(CoreSceneBytes, ASceneMayArriveAsUtf8BytesAndBadBytesBecomeReplacementCharacters) {
  TempBundle bundle(TempBundle::Files{QByteArray(kStandIn)});
  auto started = startAt(bundle.path());
  ASSERT_TRUE(started.value.has_value());
  CoreEngine& engine = **started.value;
  const struct {
    const char* bytes; // the name's bytes, as a script array
    QString name;
  } cases[] = {
      {"[0xEC, 0xA3, 0xBC, 0xEB, 0xAC, 0xB8]", QStringLiteral("주문")},
      {"[0x61, 0xFF, 0x62]", QStringLiteral("a\uFFFDb")},
      {"[0xED, 0xA0, 0x80]", QStringLiteral("\uFFFD\uFFFD\uFFFD")}, // a surrogate written as UTF-8
  };
  for (const auto& c : cases) {
    EXPECT_EQ(eval(engine, QStringLiteral("sceneName = %1; 'ok'").arg(QLatin1String(c.bytes))), QStringLiteral("ok"));
    const auto scene = wait(engine.scene(QStringLiteral("d"), false, {}));
    ASSERT_TRUE(scene.value.has_value()) << c.bytes;
    EXPECT_EQ((*scene.value)->name, c.name) << c.bytes;
    const auto document = wait(engine.sceneDocument(QStringLiteral("d"), false, {}));
    ASSERT_TRUE(document.value.has_value()) << c.bytes;
    EXPECT_TRUE(document.value->isValidUtf8()) << c.bytes;
  }
}
