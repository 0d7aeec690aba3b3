// A large address range of which only chosen parts are memory: the rest
// faults on any access. It lets a test hand a routine an image of gigabytes
// whose few rows the call may touch are real, and proves no other byte is
// read or written.
#pragma once
#include <cstddef>
#include <cstdint>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace tztest {

class SparseBlock {
 public:
  explicit SparseBlock(size_t size) : size_(size) {
#ifdef _WIN32
    SYSTEM_INFO si;
    GetSystemInfo(&si);
    page_ = si.dwPageSize;
    base_ = static_cast<uint8_t*>(VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS));
#else
    page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    void* p = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    base_ = p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
#endif
  }
  ~SparseBlock() {
    if (!base_) return;
#ifdef _WIN32
    VirtualFree(base_, 0, MEM_RELEASE);
#else
    munmap(base_, size_);
#endif
  }
  SparseBlock(const SparseBlock&) = delete;
  SparseBlock& operator=(const SparseBlock&) = delete;

  // Null when the range could not be reserved.
  uint8_t* data() { return base_; }

  // Makes bytes [offset, offset + length) readable and writable (whole
  // pages around them); false when that fails.
  bool Commit(size_t offset, size_t length) {
    const size_t first = offset / page_ * page_;
    const size_t end = (offset + length + page_ - 1) / page_ * page_;
#ifdef _WIN32
    return VirtualAlloc(base_ + first, end - first, MEM_COMMIT, PAGE_READWRITE) != nullptr;
#else
    return mprotect(base_ + first, end - first, PROT_READ | PROT_WRITE) == 0;
#endif
  }

 private:
  size_t size_, page_ = 4096;
  uint8_t* base_ = nullptr;
};

}  // namespace tztest
