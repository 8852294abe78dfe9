#pragma once
// Thread-safety annotations: which mutex guards a member, and which lock a function needs or
// must not hold, said so that clang's -Wthread-safety checks every access instead of a comment
// telling it. On other compilers the macros expand to nothing. It sits in the lowest module so
// that every module can include it.
//
//   mutable Mutex mutex_;
//   int count_ GUARDED_BY(mutex_) = 0;
//   void bump() EXCLUDES(mutex_) { const MutexLock lock(mutex_); ++count_; }
//
// std::mutex carries no annotations in libstdc++, so members are guarded by Mutex (below) and
// locked with MutexLock.

#include <mutex>

#if defined(__clang__)
#define ZEMBROVA_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define ZEMBROVA_THREAD_ANNOTATION(x)
#endif

#define CAPABILITY(x) ZEMBROVA_THREAD_ANNOTATION(capability(x))
#define SCOPED_CAPABILITY ZEMBROVA_THREAD_ANNOTATION(scoped_lockable)
// The member is read and written only with the mutex held.
#define GUARDED_BY(x) ZEMBROVA_THREAD_ANNOTATION(guarded_by(x))
// The caller holds the mutex.
#define REQUIRES(...) ZEMBROVA_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
// The caller does not hold the mutex (the function takes it).
#define EXCLUDES(...) ZEMBROVA_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define ACQUIRE(...) ZEMBROVA_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) ZEMBROVA_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
// For the few accesses whose safety the analysis cannot see; each says why next to it.
#define NO_THREAD_SAFETY_ANALYSIS ZEMBROVA_THREAD_ANNOTATION(no_thread_safety_analysis)

namespace zembrova {

// A std::mutex whose lock and unlock the analysis sees.
class CAPABILITY("mutex") Mutex {
 public:
  void lock() ACQUIRE() { mutex_.lock(); }
  void unlock() RELEASE() { mutex_.unlock(); }

 private:
  std::mutex mutex_;
};

// Holds the mutex from construction to the end of the scope.
class SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex& mutex) ACQUIRE(mutex) : mutex_(mutex) { mutex_.lock(); }
  ~MutexLock() RELEASE() { mutex_.unlock(); }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

 private:
  Mutex& mutex_;
};

}  // namespace zembrova
