// The source that hands a data CD's image from libisofs to libburn in large pieces.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/disc/ChunkedSource.h"
#include "tests/common/Wait.h"

namespace {

// Drives a chunking `burn_source` from the reader's side while a fake input records what reaches
// it from below. Sector-sized reads go into the source under test, which consults a poll callback
// for how many bytes are ready and then reads the input in larger pieces. One test compares the
// delivered bytes and the number of requests over several image and piece sizes. The other checks
// that an input failure and a cancel from another thread both end in -1. Both also check that the
// input is released along with the source wrapping it.
constexpr int kSector = 2048;

// An input that behaves like libisofs's: it gives exactly what is asked for, and a request
// beyond what is left gets nothing at all (the bytes that were left are lost). Its producer
// makes `producedPerPoll` more bytes ready each time the reader looks.
struct FakeInput {
  std::string bytes;
  size_t pos = 0;
  size_t failAt = SIZE_MAX;  // reading past this offset fails
  size_t producedPerPoll = SIZE_MAX;
  size_t produced = 0;
  std::vector<int> asked;
  int askedBeyondReady = 0;
  bool cancelled = false;
  bool freed = false;
  burn::burn_source* source = nullptr;

  explicit FakeInput(std::string data) : bytes(std::move(data)) {
    // `burn_source_free` releases the struct with `free`, so it must come from the C allocator.
    // `data` points back at this object, which therefore must stay in place until the last
    // reference is gone.
    source = static_cast<burn::burn_source*>(std::calloc(1, sizeof(burn::burn_source)));
    source->refcount = 1;
    source->version = 1;
    source->data = this;
    source->read_xt = [](burn::burn_source* s, unsigned char* to, int count) {
      FakeInput& f = *static_cast<FakeInput*>(s->data);
      f.asked.push_back(count);
      if (f.pos + static_cast<size_t>(count) > f.Ready()) ++f.askedBeyondReady;
      // Tested before the end of the data, so a request crossing `failAt` reports -1 even if it
      // also overruns the image.
      if (f.pos + static_cast<size_t>(count) > f.failAt) return -1;
      if (f.pos + static_cast<size_t>(count) > f.bytes.size()) {
        f.pos = f.bytes.size();
        return 0;
      }
      std::copy_n(f.bytes.data() + f.pos, count, to);
      f.pos += static_cast<size_t>(count);
      return count;
    };
    source->get_size = [](burn::burn_source* s) { return static_cast<off_t>(static_cast<FakeInput*>(s->data)->bytes.size()); };
    source->set_size = [](burn::burn_source*, off_t) { return 1; };
    source->cancel = [](burn::burn_source* s) {
      static_cast<FakeInput*>(s->data)->cancelled = true;
      return 1;
    };
    source->free_data = [](burn::burn_source* s) { static_cast<FakeInput*>(s->data)->freed = true; };
  }

  size_t Ready() const { return std::min(bytes.size(), produced); }

  disc::ReadyBytes Poll() {
    return [this] {
      produced = producedPerPoll == SIZE_MAX ? SIZE_MAX : produced + producedPerPoll;
      // SIZE_MAX says that everything is produced, which lets a reader ask for a last piece
      // shorter than the usual size. Until then the answer is what lies ready beyond `pos`: 9
      // sectors produced and 8 read gives 1 sector.
      return Ready() == bytes.size() ? SIZE_MAX : Ready() - pos;
    };
  }
};

std::string Pattern(size_t n) {
  std::string s(n, '\0');
  // `i * 131` alone repeats every 256 bytes and would make all sectors alike. Adding the sector
  // number makes neighbours differ, so a swapped or repeated sector shows: sector 0 starts with 0,
  // sector 1 with 1.
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + i / 2048) & 0xff);
  return s;
}

// Reads as libburn does, a sector a call, until the end or a failure.
std::string ReadAll(burn::burn_source* s, int* last) {
  std::string out;
  std::vector<unsigned char> sector(kSector);
  for (;;) {
    *last = s->read_xt(s, sector.data(), kSector);
    if (*last <= 0) return out;
    out.append(reinterpret_cast<const char*>(sector.data()), static_cast<size_t>(*last));
  }
}

}  // namespace

TEST(ChunkedSource, HandsOnTheWholeImageWithoutAskingBeyondItsEnd) {
  struct Case {
    const char* what;
    size_t sectors;
    size_t pieceSectors;
    size_t producedPerPoll;
  };
  const Case cases[] = {
      {"smaller than a piece", 3, 8, SIZE_MAX},
      {"whole pieces", 32, 8, SIZE_MAX},
      {"a short last piece", 21, 8, SIZE_MAX},
      {"a producer slower than the reader", 21, 8, 3 * kSector},
      {"a piece of one sector", 5, 1, kSector},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeInput input(Pattern(c.sectors * kSector));
    input.producedPerPoll = c.producedPerPoll;
    burn::burn_source* s = disc::NewChunkedSource(input.source, c.pieceSectors * kSector, input.Poll());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->get_size(s), static_cast<off_t>(c.sectors * kSector));
    int last = 0;
    EXPECT_EQ(ReadAll(s, &last), input.bytes);
    EXPECT_EQ(last, 0);
    EXPECT_EQ(s->read_xt(s, nullptr, 0), 0);
    // In whole pieces, each asked for only once that much was ready.
    EXPECT_EQ(input.askedBeyondReady, 0);
    // Rounded up: 21 sectors in pieces of 8 take (21 + 7) / 8 = 3 requests, the last for 5
    // sectors.
    EXPECT_EQ(input.asked.size(), (c.sectors + c.pieceSectors - 1) / c.pieceSectors);
    burn::burn_source_free(input.source);  // the test's reference
    // The wrapper holds its own reference, so the input outlives the test's and goes only with the
    // wrapper.
    EXPECT_FALSE(input.freed);
    burn::burn_source_free(s);
    EXPECT_TRUE(input.freed);
  }
}

TEST(ChunkedSource, FailureAndCancelReachTheReader) {
  {
    SCOPED_TRACE("the input fails in its third piece");
    FakeInput input(Pattern(40 * kSector));
    // Pieces end at sectors 8, 16 and 24; the third crosses 20, so exactly 16 sectors arrive
    // first.
    input.failAt = 20 * kSector;
    burn::burn_source* s = disc::NewChunkedSource(input.source, 8 * kSector, input.Poll());
    int last = 0;
    EXPECT_EQ(ReadAll(s, &last), input.bytes.substr(0, 16 * kSector));
    EXPECT_EQ(last, -1);
    // The failure sticks: a later read fails again without touching the null buffer.
    EXPECT_EQ(s->read_xt(s, nullptr, kSector), -1);
    burn::burn_source_free(input.source);
    burn::burn_source_free(s);
    EXPECT_TRUE(input.freed);
  }
  {
    SCOPED_TRACE("cancelled while waiting for the input");
    FakeInput input(Pattern(40 * kSector));
    std::atomic<int> polls{0};
    burn::burn_source* s = disc::NewChunkedSource(input.source, 8 * kSector, [&] {  // nothing comes
      ++polls;
      return size_t{0};
    });
    // 1 is no possible result of a sector read here, so it marks the read as still blocked.
    std::atomic<int> got{1};
    std::thread reader([&] {
      std::vector<unsigned char> sector(kSector);
      got = s->read_xt(s, sector.data(), kSector);
    });
    // Cancelling only after a poll ensures that the reader is already inside its wait.
    EXPECT_TRUE(sonvia::test::WaitFor([&] { return polls > 0; }));
    EXPECT_EQ(s->cancel(s), 1);
    EXPECT_TRUE(sonvia::test::WaitFor([&] { return got != 1; }));
    reader.join();
    EXPECT_EQ(got, -1);
    EXPECT_TRUE(input.cancelled);
    EXPECT_TRUE(input.asked.empty());
    burn::burn_source_free(input.source);
    burn::burn_source_free(s);
    EXPECT_TRUE(input.freed);
  }
}
