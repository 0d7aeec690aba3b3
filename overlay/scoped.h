// Scope-bound resources of the object's operations: its lock and the
// buffers one call makes and drops.
#pragma once

#include <windows.h>

#include <cstddef>
#include <memory>
#include <new>

// Holds a critical section for the scope (re-entrant on one thread, as the
// critical section is).
class ScopedLock {
 public:
  explicit ScopedLock(CRITICAL_SECTION& cs) : m_cs(cs) { EnterCriticalSection(&m_cs); }
  ~ScopedLock() { LeaveCriticalSection(&m_cs); }
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;

 private:
  CRITICAL_SECTION& m_cs;
};

// n elements from a non-throwing new[] (value-initialised when asked), null
// when there is no memory; released with delete[] by the owner's scope.
template <class T>
std::unique_ptr<T[]> NewArray(size_t n) {
  return std::unique_ptr<T[]>(new (std::nothrow) T[n]);
}
template <class T>
std::unique_ptr<T[]> NewZeroedArray(size_t n) {
  return std::unique_ptr<T[]>(new (std::nothrow) T[n]());
}
