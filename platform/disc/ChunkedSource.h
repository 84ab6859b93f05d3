#pragma once
// A data source for libburn that reads its input in large pieces and hands them on in the
// sizes libburn asks for (one sector a call).
//
// libburn reads a track sector by sector. Read that way straight from libisofs's buffer, each
// 2 KB sector is a hand-over between libisofs's writing thread and libburn's: a lock, and
// whenever one side waits for the other a wake-up, hundreds of thousands of them for a CD
// image. Taking the image a few hundred kilobytes at a time, and only once that much is ready,
// leaves the two threads working side by side with next to no hand-overs.

#include <libburn/libburn.h>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace disc {

// How many bytes the input holds ready to be read without waiting; SIZE_MAX once its input
// has ended (all that is left can be read at once).
using ReadyBytes = std::function<size_t()>;

// A new source (reference count 1) reading `input` `chunkBytes` at a time (a multiple of the
// sector size). It never asks the input for more than the input's size says is left: libisofs
// drops a short last piece. While fewer than a piece's bytes are ready it waits a millisecond
// at a time. It takes a reference of `input`, forwards the size and a cancel to it, and lets
// go of it when freed. nullptr when out of memory.
burn::burn_source* NewChunkedSource(burn::burn_source* input, size_t chunkBytes, ReadyBytes ready);

}  // namespace disc
