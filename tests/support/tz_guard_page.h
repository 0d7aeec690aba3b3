// A block of memory whose last byte lies right before an inaccessible page,
// so that a routine reading or writing one byte past the region faults.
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

class GuardPageBlock {
 public:
  explicit GuardPageBlock(size_t size) : size_(size) {
#ifdef _WIN32
    SYSTEM_INFO si;
    GetSystemInfo(&si);
    page_ = si.dwPageSize;
#else
    page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
#endif
    const size_t body = (size + page_ - 1) / page_ * page_;
    total_ = body + page_;
#ifdef _WIN32
    base_ = static_cast<uint8_t*>(
        VirtualAlloc(nullptr, total_, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    DWORD old;
    VirtualProtect(base_ + body, page_, PAGE_NOACCESS, &old);
#else
    base_ = static_cast<uint8_t*>(
        mmap(nullptr, total_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    mprotect(base_ + body, page_, PROT_NONE);
#endif
    data_ = base_ + body - size;
  }
  ~GuardPageBlock() {
#ifdef _WIN32
    VirtualFree(base_, 0, MEM_RELEASE);
#else
    munmap(base_, total_);
#endif
  }
  GuardPageBlock(const GuardPageBlock&) = delete;
  GuardPageBlock& operator=(const GuardPageBlock&) = delete;

  // The region: its byte size() - 1 is the last readable one.
  uint8_t* data() { return data_; }
  size_t size() const { return size_; }

 private:
  size_t size_, page_ = 4096, total_ = 0;
  uint8_t* base_ = nullptr;
  uint8_t* data_ = nullptr;
};

}  // namespace tztest
