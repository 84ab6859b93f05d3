#include "platform/disc/ChunkedSource.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

namespace disc {

namespace {

struct Chunked {
  burn::burn_source* input = nullptr;
  std::vector<unsigned char> piece;
  size_t at = 0;      // next byte of `piece` to hand on
  size_t filled = 0;  // bytes of `piece` read from the input
  off_t taken = 0;    // bytes read from the input so far
  bool ended = false;
  bool failed = false;
  std::atomic<bool> cancelled{false};
  ReadyBytes ready;

  int ReadInput(unsigned char* to, int count) {
    return input->read ? input->read(input, to, count) : input->read_xt(input, to, count);
  }

  // The next piece from the input; false on the input's end or failure.
  bool Refill(size_t asked) {
    const off_t size = input->get_size(input);
    if (size > 0 && taken >= size) {
      ended = true;
      return false;
    }
    // An input of unknown size is read as asked: a piece beyond its end would be lost.
    const size_t want = size > 0 ? std::min(piece.size(), static_cast<size_t>(size - taken)) : std::min(asked, piece.size());
    while (ready && ready() < want) {
      if (cancelled) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const int n = ReadInput(piece.data(), static_cast<int>(want));
    at = 0;
    filled = n > 0 ? static_cast<size_t>(n) : 0;
    taken += static_cast<off_t>(filled);
    if (n < 0) failed = true;
    if (n == 0) ended = true;
    return n > 0;
  }
};

Chunked* Of(burn::burn_source* s) { return static_cast<Chunked*>(s->data); }

int Read(burn::burn_source* s, unsigned char* buffer, int size) {
  Chunked& c = *Of(s);
  int done = 0;
  while (done < size) {
    if (c.at == c.filled) {
      if (c.ended || c.failed || c.cancelled || !c.Refill(static_cast<size_t>(size - done))) break;
    }
    const size_t n = std::min(static_cast<size_t>(size - done), c.filled - c.at);
    std::memcpy(buffer + done, c.piece.data() + c.at, n);
    c.at += n;
    done += static_cast<int>(n);
  }
  // What came before a failure is handed on; the failure with the next call.
  if (done == 0 && (c.failed || c.cancelled)) return -1;
  return done;
}

off_t GetSize(burn::burn_source* s) { return Of(s)->input->get_size(Of(s)->input); }

int SetSize(burn::burn_source* s, off_t size) { return Of(s)->input->set_size(Of(s)->input, size); }

int Cancel(burn::burn_source* s) {
  Chunked& c = *Of(s);
  c.cancelled = true;
  if (c.input->version >= 1 && !c.input->read && c.input->cancel) return c.input->cancel(c.input);
  return 1;
}

void FreeData(burn::burn_source* s) {
  Chunked* c = Of(s);
  burn::burn_source_free(c->input);
  delete c;
}

}  // namespace

burn::burn_source* NewChunkedSource(burn::burn_source* input, size_t chunkBytes, ReadyBytes ready) {
  if (!input || chunkBytes == 0) return nullptr;
  // libburn frees the struct itself with free() after free_data.
  auto* s = static_cast<burn::burn_source*>(std::calloc(1, sizeof(burn::burn_source)));
  if (!s) return nullptr;
  auto* c = new (std::nothrow) Chunked;
  if (!c) {
    std::free(s);
    return nullptr;
  }
  try {
    c->piece.resize(chunkBytes);
  } catch (const std::bad_alloc&) {
    delete c;
    std::free(s);
    return nullptr;
  }
  c->input = input;
  c->ready = std::move(ready);
  ++input->refcount;
  s->refcount = 1;
  s->read = nullptr;
  s->read_sub = nullptr;
  s->get_size = GetSize;
  s->set_size = SetSize;
  s->free_data = FreeData;
  s->next = nullptr;
  s->data = c;
  s->version = 1;
  s->read_xt = Read;
  s->cancel = Cancel;
  return s;
}

}  // namespace disc
