// The block cache's replacement rule against a plain model of it, and the
// pool of open block-file handles with the store's invalidation of them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/blockstore/block_buffers.h"
#include "foundation/blockstore/block_cache.h"
#include "foundation/blockstore/block_file_handles.h"
#include "foundation/blockstore/descriptor_limit.h"
#include "foundation/blockstore/key_slot_index.h"
#include "tests/foundation/blockstore_test_util.h"
#include "tests/support/fault_env.h"
#include "tests/support/recording_hooks.h"

namespace tebin::testing {
namespace {

// ---- Replacement rule -----------------------------------------------------------

// Block n's file holds bytes n, n + 1, ... unless the cache wrote it back;
// reads may be told to fail.
class FakeBlockIO : public BlockIO {
 public:
  static constexpr uint32_t kSize = 8;
  std::vector<std::string> files;  // empty: no file
  std::vector<uint32_t> writes;    // blocks written, in order
  int fail_next_read = 0;

  explicit FakeBlockIO(uint32_t blocks) : files(blocks) {
    for (uint32_t n = 0; n < blocks; ++n)
      if (n % 5 != 4)  // every fifth block has never been written
        for (uint32_t i = 0; i < kSize; ++i) files[n].push_back(static_cast<char>(n + i));
  }
  ReadResult ReadBlock(bool, uint32_t n, bool, char* buf, uint32_t size) override {
    if (fail_next_read > 0) {
      --fail_next_read;
      return ReadResult::kFailed;
    }
    if (files[n].empty()) return ReadResult::kMissing;
    std::memcpy(buf, files[n].data(), size);
    return ReadResult::kOk;
  }
  int WriteBlock(bool, uint32_t n, const char* buf, uint32_t size) override {
    if (fail_writes) return kBlockStoreWriteFailed;
    files[n].assign(buf, size);
    writes.push_back(n);
    return kBlockStoreOk;
  }
  bool RetryRead(bool, uint32_t, bool) override { return false; }
  bool RetryWrite(bool, uint32_t n) override {
    write_questions.push_back(n);
    return false;
  }
  void NoRoom(bool, uint32_t n) override { no_room.push_back(n); }
  bool MayLoad() override { return true; }

  bool fail_writes = false;
  std::vector<uint32_t> write_questions;  // blocks whose write failed
  std::vector<uint32_t> no_room;          // last victims of loads that failed
};

// The rule as written: slot i of the recency order is order[i].
struct CacheModel {
  size_t slots;
  std::vector<uint32_t> order;
  std::vector<bool> dirty;
  std::vector<uint32_t> writes;

  CacheModel(size_t n, uint32_t blocks) : slots(n), dirty(blocks) {}
  size_t promote_limit() const { return slots > 6 ? slots - 2 : slots; }
  int SlotOf(uint32_t b) const {
    auto it = std::find(order.begin(), order.end(), b);
    return it == order.end() ? -1 : static_cast<int>(it - order.begin());
  }
  // `fails`: the load is cancelled after a read error.
  void Find(uint32_t b, bool fails) {
    const int s = SlotOf(b);
    if (s >= 0 && static_cast<size_t>(s) < promote_limit()) return;
    if (s >= 0) {
      order.erase(order.begin() + s);
      order.insert(order.begin(), b);
      return;
    }
    if (order.size() == slots) {
      const uint32_t victim = order.back();
      if (dirty[victim]) writes.push_back(victim);
      dirty[victim] = false;
      order.pop_back();
      order.insert(order.begin(), b);
    } else {
      order.push_back(b);
    }
    if (fails) order.erase(std::find(order.begin(), order.end(), b));
  }
};

class CacheRule : public ::testing::TestWithParam<uint16_t> {
 protected:
  // Random finds (some failing, some marking the block dirty), each checked
  // against the model: slots, buffers and write-backs.
  static void Drive(BlockCache& cache, CacheModel& model, FakeBlockIO& io, std::mt19937& rng, int steps) {
    const uint32_t blocks = cache.block_count();
    const uint32_t slots = static_cast<uint32_t>(model.slots);
    // Skewed picks, so that hits, promotions and evictions all happen.
    std::uniform_int_distribution<uint32_t> hot(0, std::max<uint32_t>(1, slots / 2)), any(0, blocks - 1);
    for (int step = 0; step < steps; ++step) {
      const uint32_t b = rng() % 3 == 0 ? any(rng) : hot(rng);
      const bool fails = cache.SlotOf(b) < 0 && rng() % 23 == 0;
      io.fail_next_read = fails ? 1 : 0;
      uint16_t cell = 0;
      int code = 0;
      char* buf = cache.Find(b, &cell, &code);
      model.Find(b, fails);
      ASSERT_EQ(buf == nullptr, fails) << "step " << step;
      if (buf) {
        // The buffer holds block b: its file, its last write, or zeros.
        const std::string want = io.files[b].empty() ? std::string(FakeBlockIO::kSize, '\0') : io.files[b];
        if (!model.dirty[b]) {
          ASSERT_EQ(std::string(buf, FakeBlockIO::kSize), want) << "step " << step;
        }
        if (rng() % 4 == 0) {
          buf[0] = static_cast<char>(step);
          cache.MarkDirty(cell);
          model.dirty[b] = true;
        }
      } else {
        ASSERT_EQ(code, kBlockStoreReadFailed);
      }
      ASSERT_EQ(cache.used_slots(), model.order.size()) << "step " << step;
      for (uint32_t k = 0; k < blocks; ++k)
        ASSERT_EQ(cache.SlotOf(k), model.SlotOf(k)) << "block " << k << " step " << step;
      ASSERT_EQ(io.writes, model.writes) << "step " << step;
    }
    for (uint16_t s = 0; s < cache.used_slots(); ++s) {
      EXPECT_EQ(cache.BlockInSlot(s), model.order[s]);
      EXPECT_EQ(cache.IsDirty(s), static_cast<bool>(model.dirty[model.order[s]]));
    }
  }
};

TEST_P(CacheRule, RingFollowsTheRecencyOrderOfTheRule) {
  const uint16_t slots = GetParam();
  const uint32_t blocks = slots * 3u + 2;
  FakeBlockIO io(blocks);
  BlockCache cache(&io, false, FakeBlockIO::kSize, slots, 1, blocks, 0);
  ASSERT_TRUE(cache.ok());
  CacheModel model(slots, blocks);
  RecordingHooks hooks;  // a read error is answered with Cancel
  std::mt19937 rng(slots);
  ASSERT_NO_FATAL_FAILURE(Drive(cache, model, io, rng, 3000));
}

TEST_P(CacheRule, AGrownCacheKeepsItsBlocksInOrderAndFollowsTheRuleWithMoreSlots) {
  // A table that grows from empty grows its caches: every cached block,
  // dirty or not, keeps its place in the order, and the rule goes on with
  // the new slot count (the head of the ring is anywhere when it grows).
  const uint16_t slots = GetParam();
  const uint32_t blocks = slots * 6u + 2;
  FakeBlockIO io(blocks);
  BlockCache cache(&io, false, FakeBlockIO::kSize, slots, 1, blocks, 0);
  CacheModel model(slots, blocks);
  RecordingHooks hooks;
  std::mt19937 rng(slots + 100u);
  ASSERT_NO_FATAL_FAILURE(Drive(cache, model, io, rng, 700));
  for (const uint16_t more : {static_cast<uint16_t>(slots + 1), static_cast<uint16_t>(slots * 2 + 3)}) {
    ASSERT_TRUE(cache.Grow(more));
    ASSERT_TRUE(cache.Grow(1));  // never shrinks
    model.slots = more;
    ASSERT_EQ(cache.max_slots(), more);
    for (uint32_t k = 0; k < blocks; ++k) ASSERT_EQ(cache.SlotOf(k), model.SlotOf(k)) << "block " << k;
    ASSERT_NO_FATAL_FAILURE(Drive(cache, model, io, rng, 700));
  }
}

INSTANTIATE_TEST_SUITE_P(SlotCounts, CacheRule, ::testing::Values(1, 2, 3, 6, 7, 8, 13, 40),
                         [](const ::testing::TestParamInfo<uint16_t>& info) {
                           return "Slots" + std::to_string(info.param);
                         });

// A changed block that cannot be written when its slot is wanted stays
// cached with its change; the last unchanged block makes the room instead,
// and only a cache of changed blocks alone refuses the load.
TEST(CacheWriteFailure, AChangedVictimThatCannotBeWrittenStaysAndACleanBlockMakesRoom) {
  FakeBlockIO io(20);
  BlockCache cache(&io, false, FakeBlockIO::kSize, 3, 3, 20, 0);
  uint16_t cell = 0;
  int code = 0;
  for (uint32_t b : {0u, 1u, 2u}) ASSERT_NE(cache.Find(b, &cell, &code), nullptr);
  // Every block but the one in the middle slot is changed.
  const uint32_t victim = cache.BlockInSlot(2);
  const uint32_t clean = cache.BlockInSlot(1);
  for (uint16_t s : {0, 2}) {
    char* buf = cache.Find(cache.BlockInSlot(s), &cell, &code);
    buf[0] = 'Z';
    cache.MarkDirty(cell);
  }
  io.fail_writes = true;

  ASSERT_NE(cache.Find(3, &cell, &code), nullptr);
  EXPECT_EQ(io.write_questions, std::vector<uint32_t>{victim});
  EXPECT_EQ(cache.SlotOf(clean), -1);  // the unchanged one went
  ASSERT_GE(cache.SlotOf(victim), 0);
  EXPECT_TRUE(cache.IsDirty(static_cast<uint16_t>(cache.SlotOf(victim))));
  EXPECT_EQ(cache.Find(victim, &cell, &code)[0], 'Z');
  EXPECT_TRUE(io.no_room.empty());

  // Block 3 changed too: nothing can make room.
  cache.Find(3, &cell, &code);
  cache.MarkDirty(cell);
  EXPECT_EQ(cache.Find(4, &cell, &code), nullptr);
  EXPECT_EQ(code, kBlockStoreWriteFailed);
  EXPECT_EQ(io.no_room.size(), 1u);
  for (uint16_t s = 0; s < cache.used_slots(); ++s) EXPECT_TRUE(cache.IsDirty(s)) << s;

  // Once writes succeed again, the changes are written as blocks go.
  io.fail_writes = false;
  for (uint32_t b = 4; b < 8; ++b) ASSERT_NE(cache.Find(b, &cell, &code), nullptr);
  ASSERT_FALSE(io.files[victim].empty());
  EXPECT_EQ(io.files[victim][0], 'Z');
}

TEST(CacheSizing, AnEmptyTableGrowsItsCachesWithItsBlocksWithinItsBudget) {
  // Opened with no ID blocks, a table gets one ID slot; filling it must not
  // evict each new block as the next one starts (an import would write
  // every block to the temporary folder). The table fits its 32 KiB budget.
  Folders f;
  {
    TestTable t;
    ASSERT_EQ(t.Setup(f.main, f.tmp, f.bak, TestDefinition(256, 16), 0), 0);
    ASSERT_EQ(t.WriteDefinition(f.main), 0);
  }
  constexpr uint32_t kBudget = 32768;
  TestTable t;
  ASSERT_EQ(t.Open(f.main, f.tmp, f.bak, "def.dat", kBudget, kBudget, 0), 0);
  EXPECT_EQ(t.definition().MaxIDBlocks, 1);
  for (uint32_t id = 1; id <= 200; ++id) ASSERT_EQ(t.SetField(id, kC, Prefixed(std::string(40, 'x'))), 0);
  ASSERT_GT(t.definition().BlocksNum, 30);
  ASSERT_EQ(t.definition().IDBlocksNum, 50);
  EXPECT_GE(t.definition().MaxIDBlocks, 50);
  // A cache never shrinks, so the two may together reach twice the budget.
  EXPECT_LE(uint64_t{t.definition().MaxBlocks} * 256 + uint64_t{t.definition().MaxIDBlocks} * 16, 2 * kBudget);
  std::vector<std::string> evicted;
  Env::Default()->ListDir(f.tmp, &evicted);
  EXPECT_LE(evicted.size(), 1u);  // at most the first ID block, before its cache grew
  // Every record reads back after the caches grew under it.
  for (uint32_t id = 1; id <= 200; ++id) {
    std::string c;
    ASSERT_TRUE(t.ReadFieldCopy(id, kC, &c)) << id;
    EXPECT_EQ(c, Prefixed(std::string(40, 'x'))) << id;
  }
}

// ---- Block buffers ----------------------------------------------------------------

// Buffers taken one at a time, across several mappings, are each a whole
// block of their own: writing every byte of one leaves every other as it
// was. A block of whole pages starts on a page boundary.
TEST(BlockBuffers, EveryBufferIsAWholeBlockOfItsOwnAcrossMappings) {
  for (uint32_t block_size : {8u, 1000u, 4096u, 3u * 4096u}) {
    SCOPED_TRACE(block_size);
    BlockBuffers buffers(block_size);
    std::vector<char*> taken;
    // Room for 3, then for 600 more (a grown cache, megabytes for the
    // bigger blocks), of which 4 are taken, then one at a time.
    for (size_t wanted : {3, 2, 1, 600, 599, 598, 597, 1, 1}) {
      char* buf = buffers.Take(wanted);
      ASSERT_NE(buf, nullptr);
      if (block_size % 4096 == 0) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(buf) % 4096, 0u);
      }
      std::memset(buf, static_cast<int>(taken.size() + 1), block_size);
      taken.push_back(buf);
    }
    for (size_t i = 0; i < taken.size(); ++i)
      ASSERT_EQ(std::string(taken[i], block_size), std::string(block_size, static_cast<char>(i + 1))) << i;
  }
}

#if defined(__SANITIZE_ADDRESS__)
#define TEBIN_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TEBIN_TEST_ASAN 1
#endif
#endif

// Buffers packed into one mapping must not hide an overrun from the
// sanitizer the fuzz targets rely on.
TEST(BlockBuffersDeathTest, AReadPastABufferIsCaughtUnderAddressSanitizer) {
#ifndef TEBIN_TEST_ASAN
  GTEST_SKIP() << "built without AddressSanitizer";
#else
  BlockBuffers buffers(4096);
  char* first = buffers.Take(2);
  ASSERT_NE(buffers.Take(1), nullptr);
  volatile char* past = first + 4096;
  EXPECT_DEATH(static_cast<void>(*past), "use-after-poison");
#endif
}

// ---- Handle pool ------------------------------------------------------------------

class HandlePool : public ::testing::Test {
 protected:
  std::string Read(BlockFileHandles& pool, const std::string& name, Env* env = Env::Default(),
                   BlockIO::ReadResult want = BlockIO::ReadResult::kOk) {
    char buf[4] = {};
    EXPECT_EQ(pool.ReadWhole(env, dir.File(name), buf, 4), want) << name;
    return std::string(buf, 4);
  }
  // Replaces the file by rename, as every writer of block files does: a
  // handle opened before still reads the old file.
  void Replace(const std::string& name, const std::string& bytes) {
    ASSERT_TRUE(Env::Default()->ReplaceFileContents(dir.File(name), bytes));
  }
  TempDir dir;
};

TEST_F(HandlePool, KeepsTheMostRecentlyReadFilesOpenUpToItsCapacity) {
  BlockFileHandles pool(2);
  for (const char* name : {"a", "b", "c"}) Replace(name, std::string(4, name[0]));
  EXPECT_EQ(Read(pool, "a"), "aaaa");
  EXPECT_EQ(Read(pool, "b"), "bbbb");
  EXPECT_EQ(Read(pool, "a"), "aaaa");
  EXPECT_EQ(Read(pool, "c"), "cccc");  // b was the least recently read
  EXPECT_EQ(pool.size(), 2u);
  Replace("a", "AAAA");
  Replace("b", "BBBB");
  EXPECT_EQ(Read(pool, "a"), "aaaa");  // still the handle on the old file
  EXPECT_EQ(Read(pool, "b"), "BBBB");  // opened afresh
  pool.Forget(dir.File("a"));
  EXPECT_EQ(Read(pool, "a"), "AAAA");
  pool.SetCapacity(0);
  EXPECT_EQ(pool.size(), 0u);
  Replace("c", "CCCC");
  EXPECT_EQ(Read(pool, "c"), "CCCC");
  EXPECT_EQ(pool.size(), 0u);
}

// A block file is read when its block goes into a cache, and not again while
// the block stays there: a handle just opened goes before one that was read
// again since.
TEST_F(HandlePool, AFileJustOpenedGoesBeforeOneReadAgain) {
  BlockFileHandles pool(2);
  for (const char* name : {"a", "b", "c"}) Replace(name, std::string(4, name[0]));
  EXPECT_EQ(Read(pool, "a"), "aaaa");
  EXPECT_EQ(Read(pool, "a"), "aaaa");
  EXPECT_EQ(Read(pool, "b"), "bbbb");
  EXPECT_EQ(Read(pool, "c"), "cccc");  // b goes, though a was read before it
  Replace("a", "AAAA");
  Replace("b", "BBBB");
  EXPECT_EQ(Read(pool, "a"), "aaaa");  // still the handle on the old file
  EXPECT_EQ(Read(pool, "b"), "BBBB");  // opened afresh
  EXPECT_EQ(pool.size(), 2u);
}

TEST_F(HandlePool, ForgetUnderClosesEveryHandleBelowAPrefix) {
  BlockFileHandles pool(8);
  for (const char* name : {"TSTa", "TSTb", "XYZa"}) {
    Replace(name, "old!");
    Read(pool, name);
    Replace(name, "new!");
  }
  pool.ForgetUnder(dir.File("TST"));
  EXPECT_EQ(pool.size(), 1u);
  EXPECT_EQ(Read(pool, "TSTa"), "new!");
  EXPECT_EQ(Read(pool, "TSTb"), "new!");
  EXPECT_EQ(Read(pool, "XYZa"), "old!");
  pool.Clear();
  EXPECT_EQ(Read(pool, "XYZa"), "new!");
}

TEST_F(HandlePool, MissingShortAndFailingFilesAreNotKept) {
  BlockFileHandles pool(8);
  Read(pool, "none", Env::Default(), BlockIO::ReadResult::kMissing);
  Replace("short", "ab");
  Read(pool, "short", Env::Default(), BlockIO::ReadResult::kFailed);
  EXPECT_EQ(pool.size(), 0u);
  // A handle opened through one Env never serves another: a failure the
  // second Env injects is seen.
  Replace("f", "ffff");
  Read(pool, "f");
  FaultEnv env;
  env.FailNextReads(1);
  Read(pool, "f", &env, BlockIO::ReadResult::kFailed);
  EXPECT_EQ(Read(pool, "f", &env), "ffff");
}

TEST_F(HandlePool, KeyedReadsShareTheRecencyOrderAndTheForgettingByPath) {
  BlockFileHandles pool(2);
  for (const char* name : {"a", "b", "c"}) Replace(name, std::string(4, name[0]));
  const uint64_t owner = pool.NewOwner();
  ASSERT_NE(owner, pool.NewOwner());
  int opened = 0;
  auto keyed = [&](uint32_t file, const char* name) {
    const std::string path = dir.File(name);
    char buf[4] = {};
    EXPECT_EQ(pool.ReadWholeKeyed(
                  Env::Default(), BlockFileHandles::FileKey(owner, file),
                  [&]() -> const std::string& {
                    ++opened;
                    return path;
                  },
                  buf, 4),
              BlockIO::ReadResult::kOk)
        << name;
    return std::string(buf, 4);
  };
  EXPECT_EQ(keyed(1, "a"), "aaaa");
  EXPECT_EQ(Read(pool, "b"), "bbbb");
  EXPECT_EQ(keyed(1, "a"), "aaaa");
  EXPECT_EQ(opened, 1);  // the second keyed read built no path
  EXPECT_EQ(keyed(3, "c"), "cccc");  // b was the least recently read
  EXPECT_EQ(pool.size(), 2u);
  Replace("a", "AAAA");
  EXPECT_EQ(keyed(1, "a"), "aaaa");  // still the handle on the old file
  pool.Forget(dir.File("a"));        // by path, as every writer does
  EXPECT_EQ(keyed(1, "a"), "AAAA");
  // A path read of a file held under a key finds the same handle.
  Replace("c", "CCCC");
  EXPECT_EQ(Read(pool, "c"), "cccc");
  pool.ForgetUnder(dir.File(""));
  EXPECT_EQ(pool.size(), 0u);
  EXPECT_EQ(keyed(3, "c"), "CCCC");
}

// A hint is filled while its file's handle is pooled and emptied when that
// handle closes, whoever closes it: a hinted read never goes through a
// handle the pool has let go of, by descriptor (the real file system) or
// through the handle (a substitute Env), and a hint the owner is done with
// is never written again.
TEST_F(HandlePool, HintsAreEmptiedWhenTheirHandlesClose) {
  FaultEnv substitute;
  for (Env* env : {Env::Default(), static_cast<Env*>(&substitute)}) {
    SCOPED_TRACE(env == Env::Default() ? "descriptor" : "substitute");
    BlockFileHandles pool(1);
    for (const char* name : {"a", "b"}) Replace(name, std::string(4, name[0]));
    const uint64_t owner = pool.NewOwner();
    BlockFileHandles::Hint hints[2];
    auto hinted = [&](uint32_t file, const char* name) {
      const std::string path = dir.File(name);
      char buf[4] = {};
      EXPECT_EQ(pool.ReadWholeKeyed(
                    env, BlockFileHandles::FileKey(owner, file), [&]() -> const std::string& { return path; }, buf,
                    4, &hints[file]),
                BlockIO::ReadResult::kOk)
          << name;
      return std::string(buf, 4);
    };
    EXPECT_EQ(hinted(0, "a"), "aaaa");
    ASSERT_NE(hints[0].file, nullptr);
    EXPECT_EQ(hints[0].descriptor >= 0, env == Env::Default());
    EXPECT_EQ(hinted(1, "b"), "bbbb");  // takes a's slot
    EXPECT_EQ(hints[0].file, nullptr);
    EXPECT_EQ(hinted(0, "a"), "aaaa");
    EXPECT_EQ(hinted(1, "b"), "bbbb");
    Replace("b", "BBBB");
    EXPECT_EQ(hinted(1, "b"), "bbbb");  // still the handle on the old file
    pool.Forget(dir.File("b"));         // by path, as every writer does
    EXPECT_EQ(hints[1].file, nullptr);
    EXPECT_EQ(hinted(1, "b"), "BBBB");
    // A hinted handle that no longer reads its whole block is dropped and
    // the file opened afresh.
    const std::string b = dir.File("b");
    ASSERT_EQ(::truncate(b.c_str(), 2), 0);
    char buf[4];
    EXPECT_EQ(pool.ReadWholeKeyed(
                  env, BlockFileHandles::FileKey(owner, 1), [&]() -> const std::string& { return b; }, buf, 4,
                  &hints[1]),
              BlockIO::ReadResult::kFailed);
    EXPECT_EQ(hints[1].file, nullptr);
    Replace("b", "bbbb");
    EXPECT_EQ(hinted(1, "b"), "bbbb");
    pool.ForgetOwner(owner + 1);  // another owner's keys only
    EXPECT_NE(hints[1].file, nullptr);
    pool.ForgetOwner(owner);
    EXPECT_EQ(hints[1].file, nullptr);
    EXPECT_EQ(pool.size(), 0u);
  }
}

// A table's hints may outlive the pool that filled them. The pool's end
// empties each, so that no later read goes through a descriptor it closed,
// whose number the next open of another file takes.
TEST_F(HandlePool, ThePoolsEndEmptiesTheHintsItFilled) {
  for (const char* name : {"a", "b", "c"}) Replace(name, std::string(4, name[0]));
  const std::string a = dir.File("a");
  BlockFileHandles::Hint hint;
  auto hinted = [&](BlockFileHandles& pool) {
    char buf[4] = {};
    EXPECT_EQ(pool.ReadWholeKeyed(
                  Env::Default(), BlockFileHandles::FileKey(pool.NewOwner(), 0),
                  [&]() -> const std::string& { return a; }, buf, 4, &hint),
              BlockIO::ReadResult::kOk);
    return std::string(buf, 4);
  };
  {
    BlockFileHandles first(4);
    EXPECT_EQ(hinted(first), "aaaa");
    ASSERT_GE(hint.descriptor, 0);
  }
  EXPECT_EQ(hint.file, nullptr);
  EXPECT_EQ(hint.descriptor, -1);
  // b takes the number a's closed descriptor had; a second pool (which
  // holds c first) reads a through the same hint.
  const int b = ::open(dir.File("b").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(b, 0);
  BlockFileHandles second(4);
  EXPECT_EQ(Read(second, "c"), "cccc");
  EXPECT_EQ(hinted(second), "aaaa");
  EXPECT_NE(hint.descriptor, b);
  ::close(b);
}

// A pooled block file is read on every miss of its block; its access time
// is left as it was, so that no read has to look at it.
TEST_F(HandlePool, PooledReadsLeaveTheAccessTimeAsItWas) {
  BlockFileHandles pool(4);
  Replace("a", "aaaa");
  const std::string path = dir.File("a");
  // An access time before the change time: a relatime mount would update it.
  const struct timespec times[2] = {{1000000000, 0}, {0, UTIME_OMIT}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  const uint64_t owner = pool.NewOwner();
  BlockFileHandles::Hint hint;
  for (int i = 0; i < 3; ++i) {
    char buf[4];
    ASSERT_EQ(pool.ReadWholeKeyed(
                  Env::Default(), BlockFileHandles::FileKey(owner, 0), [&]() -> const std::string& { return path; },
                  buf, 4, &hint),
              BlockIO::ReadResult::kOk);
  }
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_atim.tv_sec, 1000000000);
}

// Random inserts, replacements and removals against std::map: removal
// shifts probe runs back, and every key must stay findable through it.
TEST(KeySlotIndexModel, AgreesWithAMapThroughGrowthAndRemovals) {
  KeySlotIndex index;
  std::map<uint64_t, uint32_t> model;
  std::mt19937_64 rng(11);
  for (int step = 0; step < 200000; ++step) {
    // A small key range makes collisions, reinsertion and long runs common;
    // spread keys as owner tags and file numbers are.
    const uint64_t key = BlockFileHandles::FileKey(1 + rng() % 3, static_cast<uint32_t>(rng() % 700));
    if (rng() % 3 == 0) {
      index.Erase(key);
      model.erase(key);
    } else {
      const uint32_t slot = static_cast<uint32_t>(rng() % 1000);
      index.Insert(key, slot);
      model[key] = slot;
    }
    if (step % 997 == 0) {
      ASSERT_EQ(index.size(), model.size()) << step;
      for (uint64_t owner = 1; owner <= 3; ++owner)
        for (uint32_t file = 0; file < 700; ++file) {
          const uint64_t k = BlockFileHandles::FileKey(owner, file);
          const auto it = model.find(k);
          ASSERT_EQ(index.Find(k), it == model.end() ? KeySlotIndex::kNone : it->second) << step << " " << k;
        }
    }
  }
  index.Clear();
  EXPECT_EQ(index.Find(BlockFileHandles::FileKey(1, 0)), KeySlotIndex::kNone);
}

TEST(HandlePoolCapacity, LeavesDescriptorsForTheRestOfTheProgram) {
  struct Case {
    uint64_t soft_limit;
    size_t capacity;
  };
  for (const Case& c : {Case{0, 0}, Case{768, 0}, Case{1024, 256}, Case{4096, 3328}, Case{20000, 19232},
                        Case{1048576, BlockFileHandles::kMaxDefault}, Case{UINT64_MAX, BlockFileHandles::kMaxDefault}})
    EXPECT_EQ(BlockFileHandles::CapacityFor(c.soft_limit), c.capacity) << c.soft_limit;
}

TEST(HandlePoolCapacity, RaisingTheLimitResizesTheProcessPool) {
  struct rlimit before;
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
  const uint64_t soft = RaiseOpenFileLimit();
  struct rlimit after;
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &after), 0);
  EXPECT_EQ(after.rlim_max, before.rlim_max);
  EXPECT_GE(after.rlim_cur, before.rlim_cur);
  EXPECT_EQ(soft, after.rlim_cur == RLIM_INFINITY ? UINT64_MAX : after.rlim_cur);
  EXPECT_EQ(BlockFileHandles::Default()->capacity(), BlockFileHandles::CapacityFor(soft));
}

// ---- The store invalidates what it changes ----------------------------------------

class StoreHandles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GT(BlockFileHandles::Default()->capacity(), 0u);
    ASSERT_EQ(t.Setup(f.main, f.tmp, f.bak, TestDefinition(64, 64), 0), 0);
    // One record per block: record n lies in block n - 1.
    for (uint32_t id = 1; id <= 3; ++id) ASSERT_EQ(t.SetField(id, kC, Value('a' + id - 1)), 0);
    ASSERT_EQ(t.StageSave(), 0);
    ASSERT_EQ(t.CommitSave(), 0);
    // One data slot: every record read after another block's is a load.
    BlockStoreDefinition d;
    ASSERT_EQ(CBlockStore::ReadDefinition(nullptr, f.main + "def.dat", &d), 0);
    d.MaxBlocks = d.StartBlocks = 1;
    ASSERT_EQ(t.Setup(f.main, f.tmp, f.bak, d, 0), 0);
  }
  static std::string Value(char c) { return Prefixed(std::string(40, c)); }
  std::string C(uint32_t id) {
    std::string out;
    return t.ReadFieldCopy(id, kC, &out) ? out.substr(2, 1) : "<absent>";
  }
  // Loads every block in turn through the pool, record 1's block twice.
  std::string ReadAll() { return C(1) + C(2) + C(3) + C(1); }
  // Reads between the two phases too: the table keeps working then.
  void Commit() {
    ASSERT_EQ(t.StageSave(), 0);
    const std::string staged = ReadAll();
    ASSERT_EQ(t.CommitSave(), 0);
    ASSERT_EQ(ReadAll(), staged);
  }

  Folders f;
  TestTable t;
};

TEST_F(StoreHandles, ReadsAfterEvictionsAndCommitsSeeTheNewFilesNeverAStaleHandle) {
  EXPECT_EQ(ReadAll(), "abca");
  EXPECT_GT(BlockFileHandles::Default()->size(), 0u);  // the main folder's blocks are held open
  for (char v : {'x', 'y'}) {
    // The change is evicted into the temporary folder and read back from
    // there; on the second round its file replaces the one read before.
    ASSERT_EQ(t.SetField(1, kC, Value(v)), 0);
    ASSERT_EQ(C(2), "b");
    ASSERT_EQ(t.DataSlotOf(0), -1);
    EXPECT_EQ(C(1), std::string(1, v));
    ASSERT_EQ(C(2), "b");
  }
  // The commit renames the new file over the main folder's one, whose old
  // version a handle opened before would still read.
  Commit();
  EXPECT_EQ(ReadAll(), "ybcy");
  ASSERT_EQ(t.SetField(3, kC, Value('z')), 0);
  Commit();  // block 2 written by staging, straight from the cache
  EXPECT_EQ(ReadAll(), "ybzy");
  // Another table object opening the committed files sees them too.
  TestTable other;
  ASSERT_EQ(other.Open(f.main, f.tmp, f.bak, "def.dat", 64, 64, 0), 0);
  std::string c;
  ASSERT_TRUE(other.ReadFieldCopy(1, kC, &c));
  EXPECT_EQ(c, Value('y'));
}

TEST_F(StoreHandles, ClosingATableClosesItsBlockFiles) {
  ReadAll();
  const size_t before = BlockFileHandles::Default()->size();
  ASSERT_GT(before, 0u);
  t.Close();
  EXPECT_EQ(BlockFileHandles::Default()->size(), before - 4);  // 3 data blocks and the ID block
}

}  // namespace
}  // namespace tebin::testing
