#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

#include <memory>

#include "foundation/listwnd/list_export.h"
#include "tests/foundation/listwnd_test_util.h"
#include "tests/support/recording_hooks.h"
#include "tests/support/temp_dir.h"
#include "tebin/core/env.h"

namespace tebin {
namespace {

using testing::EnsureTestApplication;
using testing::ProjectResources;
using testing::ReadFile;
using testing::RecordingHooks;
using testing::TempDir;
using testing::TestReport;
using testing::WriteFile;

TEST(ListExportTest, CellsKeepTheirRowOnOneLine) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"plain", "plain"},
      {"", ""},
      {"a;b", "\"a;b\""},
      {"say \"x\"", "say \"x\""},          // no separator: unchanged
      {"a;\"b\"", "\"a;\"\"b\"\"\""},      // quoted, inner quotes doubled
      {"two\r\nlines", "two lines"},
      {"cr\ronly", "cr only"},
      {"lf\nonly\n", "lf only "},
      {"mix\r\n;x", "\"mix ;x\""},
      {"Citt\xe0", "Citt\xe0"},            // cp1252 bytes pass through
  };
  for (const Case& c : cases) EXPECT_EQ(ExportCell(c.in), c.out) << c.in;
}

TEST(ListExportTest, BuildsOneCrlfLinePerRowInHeaderOrder) {
  const std::string text =
      BuildExportText(2, {2, 0}, [](int row, int column) { return std::to_string(row) + ":" + std::to_string(column); });
  EXPECT_EQ(text, "0:2;0:0\r\n1:2;1:0\r\n");
  EXPECT_EQ(BuildExportText(3, {}, [](int, int) { return std::string("x"); }), "\r\n\r\n\r\n");
}

class ListExportWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureTestApplication();
    report_ = std::make_unique<TestReport>();
    report_->defs = {{"A", 40, 1, 0}, {"B", 40, 1, 2}, {"C", 40, 1, 0}, {"D", 40, 0, 0}};
    report_->rows = 3;
    report_->text = [](int row, int column) -> std::string {
      static const char* cells[3][4] = {{"a", "b", "c", "hidden"},
                                        {"\xc8 pi\xf9", "12,5", "x;y", "hidden"},
                                        {"line\r\nbreak", "", "\"q\"", "hidden"}};
      return cells[row][column];
    };
    ASSERT_TRUE(report_->Create("Prova"));
    report_->RefreshRows();
  }

  ProjectResources resources_;
  std::unique_ptr<TestReport> report_;
  TempDir dir_;
};

TEST_F(ListExportWindowTest, WritesTheShownColumnsAsCp1252WithCrlf) {
  const std::string path = dir_.File("report.txt");
  ASSERT_TRUE(report_->list_view()->ExportToFile(path));
  EXPECT_EQ(ReadFile(path),
            "a;b;c\r\n"
            "\xc8 pi\xf9;12,5;\"x;y\"\r\n"
            "line break;;\"q\"\r\n");

  // Header order, whatever the widths; hidden columns stay out.
  report_->list_view()->MoveHeaderColumn(2, 0);
  report_->list_view()->SetColumnWidth(0, 500);
  ASSERT_TRUE(report_->list_view()->ExportToFile(path));
  EXPECT_EQ(ReadFile(path), "c;a;b\r\n\"x;y\";\xc8 pi\xf9;12,5\r\n\"q\";line break;\r\n");
}

TEST_F(ListExportWindowTest, AllColumnsHiddenWritesOneEmptyLinePerRow) {
  for (int c = 0; c < 4; ++c) report_->list_view()->SetColumnShown(c, false);
  EXPECT_EQ(report_->list_view()->header_width(), 0);
  const std::string path = dir_.File("empty.txt");
  ASSERT_TRUE(report_->list_view()->ExportToFile(path));
  EXPECT_EQ(ReadFile(path), "\r\n\r\n\r\n");
}

// Fails every write of the files it opens.
class FailingWriteEnv : public Env {
 public:
  class Handle : public FileHandle {
   public:
    explicit Handle(std::unique_ptr<FileHandle> inner) : inner_(std::move(inner)) {}
    bool ReadAt(uint64_t o, void* b, size_t n, size_t* got) override { return inner_->ReadAt(o, b, n, got); }
    bool WriteAt(uint64_t, const void*, size_t) override { return false; }
    bool Append(const void*, size_t) override { return false; }
    bool Truncate(uint64_t s) override { return inner_->Truncate(s); }
    bool Sync() override { return inner_->Sync(); }
    int64_t Size() override { return inner_->Size(); }
    bool Close() override { return inner_->Close(); }

   private:
    std::unique_ptr<FileHandle> inner_;
  };
  std::unique_ptr<FileHandle> Open(const std::string& path, OpenMode mode) override {
    auto inner = base_->Open(path, mode);
    if (!inner) return nullptr;
    return std::make_unique<Handle>(std::move(inner));
  }
  bool FileExists(const std::string& p) override { return base_->FileExists(p); }
  bool IsDirectory(const std::string& p) override { return base_->IsDirectory(p); }
  int64_t FileSize(const std::string& p) override { return base_->FileSize(p); }
  bool RenameFile(const std::string& a, const std::string& b) override { return base_->RenameFile(a, b); }
  bool RemoveFile(const std::string& p) override { return base_->RemoveFile(p); }
  bool CreateDir(const std::string& p) override { return base_->CreateDir(p); }
  bool RemoveDir(const std::string& p) override { return base_->RemoveDir(p); }
  bool ListDir(const std::string& p, std::vector<std::string>* n) override { return base_->ListDir(p, n); }

 private:
  Env* base_ = Env::Default();
};

TEST_F(ListExportWindowTest, FailedWriteLeavesNoPartialFileAndSaysSo) {
  RecordingHooks hooks;
  const std::string path = dir_.File("old.txt");
  WriteFile(path, "previous content\r\n");
  FailingWriteEnv env;
  EXPECT_FALSE(report_->list_view()->ExportToFile(path, &env));
  EXPECT_EQ(ReadFile(path), "previous content\r\n");
  std::vector<std::string> names;
  ASSERT_TRUE(Env::Default()->ListDir(dir_.path(), &names));
  EXPECT_EQ(names, std::vector<std::string>{"old.txt"});
  ASSERT_EQ(hooks.boxes().size(), 1u);
  EXPECT_EQ(hooks.boxes()[0].text, "Errore di scrittura su disco!");
  EXPECT_EQ(hooks.boxes()[0].flags & MB_ICONMASK, MB_ICONHAND);
  EXPECT_EQ(hooks.wait_depth(), 0);

  // A folder that does not exist: the same message, no file.
  EXPECT_FALSE(report_->list_view()->ExportToFile(dir_.File("missing/x.txt")));
  EXPECT_EQ(hooks.boxes().size(), 2u);
  EXPECT_FALSE(Env::Default()->FileExists(dir_.File("missing/x.txt")));
}

// A FIFO or a device at the name the person gave: refused at once with the
// write-error message, and what stood there stays.
TEST_F(ListExportWindowTest, ANameWhereNoFileStandsIsRefusedAndKept) {
  const struct {
    const char* name;
    mode_t kind;
    dev_t device;
  } cases[] = {
      {"a FIFO", S_IFIFO, 0},
      {"a device", S_IFCHR, makedev(1, 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_.File(std::string(c.name) + ".txt");
    ASSERT_EQ(::mknod(path.c_str(), c.kind | 0666, c.device), 0) << std::strerror(errno);
    RecordingHooks hooks;
    EXPECT_FALSE(report_->list_view()->ExportToFile(path));
    ASSERT_EQ(hooks.boxes().size(), 1u);
    EXPECT_EQ(hooks.boxes()[0].text, "Errore di scrittura su disco!");
    struct stat st {};
    EXPECT_TRUE(::lstat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == c.kind);
  }
}

}  // namespace
}  // namespace tebin
