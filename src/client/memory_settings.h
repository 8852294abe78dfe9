#pragma once
// The console's settings of the C library's allocator, shared with the in-process benchmarks so
// that they measure what the console does.

#include <malloc.h>

namespace zembrova {

// glibc gives large freed blocks back to the kernel, and every result batch is large: without
// this, each batch pays the page faults of its buffers again (about 10 µs each on these machines).
// Keeping freed memory (no trimming below 256 MiB, heap instead of mmap below 64 MiB) turns that
// into reuse. One arena for all threads: a batch received on a thread of its own
// (client/batch_fetcher.h) would otherwise keep an arena of that thread's, and the settings above
// hold for the main arena only.
inline void keep_freed_memory() {
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_ARENA_MAX, 1);
}

}  // namespace zembrova
