// The subsystems' parts a window model carries wherever it is made: the composition root attaches
// them at construction, and the model's forwarders keep the change-only signals of the state the
// parts hold.
#include "WindowTestSupport.h"

#include <QSignalSpy>

using namespace WindowTest;

namespace {
class WindowParts : public Fixture {};
} // namespace

TEST_F(WindowParts, AModelMadeAnywhereCarriesItsParts) {
  AppModel m(*account);
  EXPECT_TRUE(bool(m.liveStarter));
  EXPECT_TRUE(bool(m.openErwin));
  ASSERT_TRUE(bool(m.editsRefused));
  EXPECT_FALSE(m.editsRefused()); // no import runs
  EXPECT_TRUE(bool(m.commandHooks.inlineEditor));
  EXPECT_FALSE(m.exporting());
  EXPECT_FALSE(m.compared());
  EXPECT_FALSE(m.historyProject()); // nothing open
  EXPECT_FALSE(m.historyWritable());
}

TEST_F(WindowParts, StateHeldByAPartSignalsOnlyRealChanges) {
  AppModel m(*account);
  QSignalSpy compared(&m, &AppModel::comparedChanged);
  QSignalSpy exporting(&m, &AppModel::exportingChanged);
  m.setCompared(AppModel::Compared{4, QStringLiteral("v1")});
  m.setCompared(AppModel::Compared{4, QStringLiteral("v1")});
  m.setExporting(true);
  m.setExporting(true);
  EXPECT_EQ(compared.count(), 1);
  EXPECT_EQ(exporting.count(), 1);
  ASSERT_TRUE(m.compared());
  EXPECT_EQ(m.compared()->revision, 4);
  EXPECT_TRUE(m.exporting());
  m.setCompared(std::nullopt);
  m.setExporting(false);
  EXPECT_EQ(compared.count(), 2);
  EXPECT_EQ(exporting.count(), 2);
}
