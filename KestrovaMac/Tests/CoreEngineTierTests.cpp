// How the engine runs WebAssembly: code shaped like the core's (hot loops inside the blocks that
// its C++ exceptions compile to) runs to its end with the right result, in a fresh process whose
// engine compiles on its own thread. There a hot loop meets every tier change at the same point
// on every run, instead of when a compile thread happens to finish while the loop still runs.
#include "CoreTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

using namespace CoreTest;

namespace {

// (module
//   (tag $t (param i32))
//   (func $maybeThrow (param $v i32)
//     (if (i32.eq (local.get $v) (i32.const -7)) (then (throw $t (local.get $v)))))
//   (func (export "run") (param $n i32) (result i32)
//     (local $i i32) (local $j i32) (local $s i32)
//     (try
//       (do
//         (loop $outer
//           (local.set $j (i32.const 0))
//           (loop $inner
//             (local.set $s (i32.add (local.get $s) (i32.xor (local.get $i) (local.get $j))))
//             (local.set $j (i32.add (local.get $j) (i32.const 1)))
//             (br_if $inner (i32.lt_u (local.get $j) (i32.const 1000))))
//           (call $maybeThrow (local.get $s))
//           (local.set $i (i32.add (local.get $i) (i32.const 1)))
//           (br_if $outer (i32.lt_u (local.get $i) (local.get $n)))))
//       (catch_all (local.set $s (i32.const -1))))
//     (local.get $s)))
const char* const loopInTry = R"js(
(function () {
  const bytes = new Uint8Array([
    0, 97, 115, 109, 1, 0, 0, 0, 1, 10, 2, 96, 1, 127, 0, 96, 1, 127, 1, 127, 3, 3, 2, 0, 1, 13, 3, 1,
    0, 0, 7, 7, 1, 3, 114, 117, 110, 0, 1, 10, 84, 2, 14, 0, 32, 0, 65, 121, 70, 4, 64, 32, 0, 8, 0, 11,
    11, 67, 1, 3, 127, 6, 64, 3, 64, 65, 0, 33, 2, 3, 64, 32, 3, 32, 1, 32, 2, 115, 106, 33, 3, 32, 2,
    65, 1, 106, 33, 2, 32, 2, 65, 232, 7, 73, 13, 0, 11, 32, 3, 16, 0, 32, 1, 65, 1, 106, 33, 1, 32, 1,
    32, 0, 73, 13, 0, 11, 25, 65, 127, 33, 3, 11, 32, 3, 11]);
  const run = new WebAssembly.Instance(new WebAssembly.Module(bytes), {}).exports.run;
  function expected(n) {
    let s = 0;
    for (let i = 0; i < n; i++) for (let j = 0; j < 1000; j++) s = (s + (i ^ j)) | 0;
    return s;
  }
  for (let round = 0; round < 20; round++) {
    const n = 200 + 50 * round;
    const got = run(n), want = expected(n);
    if (got !== want) return 'run(' + n + ') gave ' + got + ', not ' + want;
  }
  return 'ok';
})()
)js";

// In the child: an engine on a core that only settles its init, running the module above.
[[noreturn]] void runLoopInTry() {
  TempBundle bundle({QByteArray("var KestrovaCore = { init: function () { return Promise.resolve(); } };")});
  const auto engine = startAt(bundle.path());
  if (!engine.value) {
    std::fprintf(stderr, "the engine did not start\n");
    std::exit(2);
  }
  const QString answer = eval(**engine.value, QString::fromLatin1(loopInTry));
  std::fprintf(stderr, "%s\n", qPrintable(answer));
  std::exit(answer == QLatin1String("ok") ? 0 : 1);
}

} // namespace

TEST(CoreEngineTiers, AHotLoopInsideATryBlockRunsToItsEnd) {
  // The child runs this binary afresh, so that its engine reads the option at its own start.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  qputenv("JSC_useConcurrentJIT", "false");
  EXPECT_EXIT(runLoopInTry(), ::testing::ExitedWithCode(0), "(^|\n)ok\n");
  qunsetenv("JSC_useConcurrentJIT");
}
