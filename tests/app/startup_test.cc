#include <gtest/gtest.h>

#include <QProcess>
#include <QThread>

namespace {

QStringList OffscreenEnv() {
  QStringList env = QProcess::systemEnvironment();
  env << QStringLiteral("QT_QPA_PLATFORM=offscreen");
  return env;
}

TEST(Startup, ProgramStartsHeadlessAndQuitsWhenAsked) {
  QProcess program;
  program.setEnvironment(OffscreenEnv());
  program.start(QStringLiteral(TEBIN_PROGRAM), {});
  ASSERT_TRUE(program.waitForStarted(10000));
  // Still running after start-up: the main window is up and idle.
  EXPECT_FALSE(program.waitForFinished(1500));
  program.terminate();
  ASSERT_TRUE(program.waitForFinished(10000));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
}

}  // namespace
