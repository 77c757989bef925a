#pragma once
// The window model's tests: settings in a folder of their own, one account, window models on the
// real core, and the sample project written as a file.
#include "RealCoreSupport.h"

#include "Window/AppModel.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

namespace WindowTest {

// Runs the task to its end; false (and a test failure) when it threw.
template <class T>
std::optional<T> run(QCoro::Task<T>&& task) {
  auto out = CoreTest::wait(std::move(task));
  if (!out.value) ADD_FAILURE() << "the task threw: " << RealCore::describe(out);
  return std::move(out.value);
}
inline void run(QCoro::Task<void>&& task) {
  auto out = CoreTest::wait(std::move(task));
  if (!out.value) ADD_FAILURE() << "the task threw: " << RealCore::describe(out);
}

inline bool writeBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}
inline QByteArray readBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class Fixture : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(settingsDir.isValid() && files.isValid());
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    QSettings().clear();
    account = std::make_unique<WindowAccount>();
  }

  // A window model on the given engine (the real core when none).
  std::unique_ptr<AppModel> window(std::shared_ptr<CoreEngine> engine = nullptr) {
    if (!engine) engine = core();
    auto model = std::make_unique<AppModel>(*account);
    model->engineStarter = [engine]() -> QCoro::Task<std::shared_ptr<CoreEngine>> { co_return engine; };
    return model;
  }
  std::shared_ptr<CoreEngine> core() {
    if (!engine_) engine_ = RealCore::start();
    return engine_;
  }
  // The sample project as a file in the test's folder.
  QString sample(const QString& name = QStringLiteral("shop.vpp")) {
    const QString path = files.filePath(name);
    EXPECT_TRUE(writeBytes(path, RealCore::sampleFile()));
    return path;
  }

  QTemporaryDir settingsDir;
  QTemporaryDir files;
  std::unique_ptr<WindowAccount> account;
  std::shared_ptr<CoreEngine> engine_;
};

} // namespace WindowTest
