// Colour strings: the two written forms and how any other string is read.
#include "KestrovaRender/SceneColor.h"
#include "RenderTestSupport.h"

#include <gtest/gtest.h>

TEST(SceneColor, EveryForm) {
  const struct {
    const char16_t* text;
    QColor expected;
  } cases[] = {
      {u"#FF8000", QColor(255, 128, 0, 255)},
      {u"#ff8000", QColor(255, 128, 0, 255)},
      {u"#11223344", QColor(0x11, 0x22, 0x33, 0x44)},
      {u"#00000000", QColor(0, 0, 0, 0)},                // transparent black
      {u"#000000", QColor(0, 0, 0, 255)},                // opaque black
      {u"#FFF", QColor(0, 15, 255, 255)},                // short forms are not expanded
      {u"#FFFFFFFF", QColor(255, 255, 255, 255)},
      {u"", QColor(0, 0, 0, 255)},
      {u"#", QColor(0, 0, 0, 255)},
      {u"#zzzzzz", QColor(0, 0, 0, 255)},                // no digit: 0
      {u"#zzzzzzzz", QColor(0, 0, 0, 0)},                // no digit, nine characters: transparent
      {u"#12zz56", QColor(0, 0, 0x12, 255)},             // reading stops at the first non-digit
      {u"red", QColor(0, 0, 0xED, 255)},                 // "r" dropped, "ed" read
      {u"X0000FF", QColor(0, 0, 255, 255)},              // the first character is dropped, whatever it is
      {u"# 0x1A", QColor(0, 0, 0x1A, 255)},              // white space and a 0x prefix
      {u"#0x", QColor(0, 0, 0, 255)},                    // "0" read, "x" stops it
      {u"#1234567890", QColor(0x56, 0x78, 0x90, 255)},   // low 24 bits
      {u"#FFFFFFFFFFFFFFFFFFFFFF", QColor(255, 255, 255, 255)}, // too many digits saturate
      {u"😀11223344", QColor(0x11, 0x22, 0x33, 0x44)},  // nine characters counted as the user sees them
      {u"#1122334\u00e9", QColor(0x01, 0x12, 0x23, 0x34)}, // nine characters, the last no digit
      {u"e\u0301FFFFFF", QColor(255, 255, 255, 255)},    // "é" as two code points is one character
  };
  for (const auto& c : cases) {
    const QString text = QString::fromUtf16(c.text);
    EXPECT_EQ(SceneColor::read(text).rgba(), c.expected.rgba()) << text.toStdString();
  }
}
