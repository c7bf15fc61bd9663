#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QThread>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <thread>

#include "tests/support/build_paths.h"
#include "tests/support/temp_dir.h"

namespace {

// True once the process catches SIGTERM: its start-up has reached the point
// where a request to stop takes the File > Exit path. A loaded machine can
// take many seconds to get there, so the test waits for it, not for a time.
// Whether the process's signal mask `field` ("SigCgt:", "SigIgn:") holds
// `signal`.
bool SignalIn(qint64 pid, const char* field, int signal) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return false;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (!line.startsWith(field)) continue;
    const unsigned long long mask = line.mid(static_cast<qsizetype>(std::strlen(field))).trimmed().toULongLong(nullptr, 16);
    return (mask >> (signal - 1)) & 1;
  }
  return false;
}

bool CatchesTerminate(qint64 pid) { return SignalIn(pid, "SigCgt:", SIGTERM); }

// Waits (two minutes at the most) until the started program catches
// SIGTERM or ends.
void WaitUntilItCatchesTerminate(const QProcess& program) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!CatchesTerminate(program.processId()) && program.state() == QProcess::Running &&
         std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

QStringList OffscreenEnv() {
  QStringList env = QProcess::systemEnvironment();
  env << QStringLiteral("QT_QPA_PLATFORM=offscreen");
  return env;
}

TEST(Startup, ProgramStartsHeadlessAndQuitsWhenAsked) {
  QProcess program;
  program.setEnvironment(OffscreenEnv());
  program.start(QString::fromStdString(TEBIN_PROGRAM), {});
  ASSERT_TRUE(program.waitForStarted(10000));
  WaitUntilItCatchesTerminate(program);
  ASSERT_TRUE(CatchesTerminate(program.processId())) << program.readAllStandardError().toStdString();
  // A write past a file size limit fails as a write error instead of ending
  // the program with the edits.
  EXPECT_TRUE(SignalIn(program.processId(), "SigIgn:", SIGXFSZ));
  // Still running after start-up: the main window is up and idle.
  EXPECT_FALSE(program.waitForFinished(1500));
  program.terminate();
  ASSERT_TRUE(program.waitForFinished(10000));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
}

// Starts `program` headless with a private profile, waits until it is up and
// idle, asks it to stop and returns what it wrote on stderr.
std::string RunUntilIdle(const QString& program) {
  QProcess process;
  QStringList env = OffscreenEnv();
  char profile[] = "/tmp/tebin-startup-XXXXXX";
  EXPECT_NE(::mkdtemp(profile), nullptr);
  env << QStringLiteral("XDG_CONFIG_HOME=") + QString::fromUtf8(profile);
  process.setEnvironment(env);
  process.start(program, {});
  EXPECT_TRUE(process.waitForStarted(10000));
  WaitUntilItCatchesTerminate(process);
  process.terminate();
  EXPECT_TRUE(process.waitForFinished(10000));
  std::filesystem::remove_all(profile);
  return process.readAllStandardError().toStdString();
}

// A copy of the program with its resources in a folder any account may
// enter: the build may lie where only its owner can (a clone in a private
// temporary folder). A hard link where the file system allows one.
std::filesystem::path ProgramOpenToAll(const std::filesystem::path& folder) {
  const std::filesystem::path built(TEBIN_PROGRAM);
  std::filesystem::permissions(folder, std::filesystem::perms(0755));
  std::error_code linked;
  std::filesystem::create_hard_link(built, folder / "tebin", linked);
  if (linked) std::filesystem::copy_file(built, folder / "tebin");
  std::filesystem::copy(built.parent_path() / "res", folder / "res", std::filesystem::copy_options::recursive);
  return folder / "tebin";
}

// An account without a home (a service's, started without a login's
// environment): the program keeps no profile, makes none in the folder it
// was started from, and ends when asked without a question or a message.
TEST(Startup, WithoutAHomeTheProgramKeepsNoProfileAndEndsQuietly) {
  char folder[] = "/tmp/tebin-nohome-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  ASSERT_EQ(::chmod(folder, 0777), 0);
  char place[] = "/tmp/tebin-program-XXXXXX";
  ASSERT_NE(::mkdtemp(place), nullptr);
  const std::filesystem::path program = ProgramOpenToAll(place);
  uid_t stranger = 54321;  // an id the password database does not know
  while (::getpwuid(stranger)) ++stranger;
  QStringList env;
  for (const QString& variable : QProcess::systemEnvironment())
    if (!variable.startsWith(QStringLiteral("HOME=")) && !variable.startsWith(QStringLiteral("XDG_")) &&
        !variable.startsWith(QStringLiteral("TMPDIR=")))
      env << variable;
  env << QStringLiteral("QT_QPA_PLATFORM=offscreen");
  QProcess process;
  process.setEnvironment(env);
  process.setWorkingDirectory(QString::fromUtf8(folder));
  process.setChildProcessModifier([stranger] {
    if (::setgroups(0, nullptr) != 0 || ::setgid(stranger) != 0 || ::setuid(stranger) != 0) ::_exit(99);
  });
  process.start(QString::fromStdString(program.string()), {});
  ASSERT_TRUE(process.waitForStarted(10000));
  WaitUntilItCatchesTerminate(process);
  ASSERT_TRUE(CatchesTerminate(process.processId())) << process.readAllStandardError().toStdString();
  process.terminate();
  // A message box would hold the end up.
  ASSERT_TRUE(process.waitForFinished(30000));
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  // Nothing written in the folder it started from.
  EXPECT_EQ(tebin::testing::FileNames(folder), std::vector<std::string>{});
  std::filesystem::remove_all(folder);
  std::filesystem::remove_all(place);
  std::filesystem::remove_all("/tmp/tebin-" + std::to_string(stranger));
}

TEST(Startup, TheProgramInAnAccentedFolderFindsItsResources) {
  // The program as copied into "Programmi è" beside its resources (a hard
  // link: the process sees the folder it was started from).
  const std::filesystem::path built(TEBIN_PROGRAM);
  const std::filesystem::path folder = built.parent_path() / "Programmi \xc3\xa8";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  ASSERT_EQ(::link(built.c_str(), (folder / "tebin").c_str()), 0);
  const QString program = QString::fromUtf8((folder / "tebin").c_str());
  // Without the resources beside it, it says where it looked.
  EXPECT_NE(RunUntilIdle(program).find("no resources"), std::string::npos);
  std::filesystem::create_directory_symlink(built.parent_path() / "res", folder / "res");
  const std::string said = RunUntilIdle(program);
  EXPECT_EQ(said.find("no resources"), std::string::npos) << said;
  std::filesystem::remove_all(folder);
}

}  // namespace
