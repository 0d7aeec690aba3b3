/*
 * Gives the overlay tests a running GDI+, helper objects they own, captured debug output and a
 * registry log switch. GDI+ starts once for the whole test program, before any test creates a
 * bitmap. Debug output is caught as an exception: the vectored handler turns each print into a
 * string and appends it to a global list guarded by one mutex. That list and the handler's handle
 * are shared by the process, so only one capture may live at a time.
 */
#include "overlay_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>

namespace overlay_test {
namespace {

// The tests play the host, and the host starts GDI+.
class GdiplusEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    Gdiplus::GdiplusStartupInput input;
    ASSERT_EQ(Gdiplus::GdiplusStartup(&m_token, &input, nullptr), Gdiplus::Ok);
  }
  void TearDown() override { Gdiplus::GdiplusShutdown(m_token); }

 private:
  ULONG_PTR m_token = 0;
};

// Runs during static initialisation, so the environment is registered before the tests start;
// googletest takes ownership and deletes it.
[[maybe_unused]] ::testing::Environment* const g_gdiplusEnv =
    ::testing::AddGlobalTestEnvironment(new GdiplusEnvironment);

constexpr DWORD kPrintException = 0x40010006;      // narrow debug print
constexpr DWORD kPrintExceptionWide = 0x4001000A;  // wide debug print

std::mutex g_captureMutex;
std::vector<std::string>* g_pCaptured = nullptr;

LONG CALLBACK CaptureHandler(EXCEPTION_POINTERS* pInfo) {
  const EXCEPTION_RECORD* r = pInfo->ExceptionRecord;
  if (r->ExceptionCode != kPrintException && r->ExceptionCode != kPrintExceptionWide) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  std::string line;
  if (r->ExceptionCode == kPrintException && r->NumberParameters >= 2) {
    const char* psz = reinterpret_cast<const char*>(r->ExceptionInformation[1]);
    const size_t cch = static_cast<size_t>(r->ExceptionInformation[0]);
    // The reported length counts the terminator: "abc" arrives as 4 and 3 characters are kept. A
    // length of 0 gives an empty line instead of wrapping round.
    line.assign(psz, cch > 0 ? cch - 1 : 0);
  } else if (r->NumberParameters >= 2) {
    const wchar_t* pwsz = reinterpret_cast<const wchar_t*>(r->ExceptionInformation[1]);
    const size_t cch = static_cast<size_t>(r->ExceptionInformation[0]);
    // Keeps the low byte of each wide character, so only text within that range compares equal.
    for (size_t i = 0; i + 1 < cch; ++i) line.push_back(static_cast<char>(pwsz[i]));
  }
  std::lock_guard<std::mutex> lock(g_captureMutex);
  if (g_pCaptured) g_pCaptured->push_back(line);
  // Handled: the line goes nowhere else.
  return EXCEPTION_CONTINUE_EXECUTION;
}

std::vector<std::string> g_lines;
void* g_hHandler = nullptr;

constexpr const wchar_t* kLogKey = L"SOFTWARE\\Vantorel\\Ostrevane\\CGDIDrawHelper";

}  // namespace

Helper::Helper() {
  HRESULT hr = S_OK;
  CUnknown* pUnk = CGDIDrawHelper::CreateInstance(nullptr, &hr);
  if (!pUnk) {
    ADD_FAILURE() << "creation failed";
    return;
  }
  m_pObj = static_cast<CGDIDrawHelper*>(pUnk);
  // Takes the one reference that the destructor gives back through m_pItf.
  pUnk->NonDelegatingAddRef();
  m_pItf = static_cast<IGDIDrawHelper*>(m_pObj);
}

Helper::~Helper() {
  if (m_pItf) m_pItf->Release();
}

uint32_t Helper::Pixel(int32_t x, int32_t y) const {
  const auto f = fields();
  uint32_t v = 0;
  // Rows lie top first without padding: at width 13, pixel (2, 1) starts at byte (13 + 2) * 4 =
  // 60. Coordinates are not checked, so they must lie inside the overlay.
  memcpy(&v, f.lpTargetBuffer + (static_cast<size_t>(y) * f.nWidth + x) * 4, 4);
  return v;
}

DebugOutputCapture::DebugOutputCapture() {
  {
    std::lock_guard<std::mutex> lock(g_captureMutex);
    g_lines.clear();
    // The list is emptied and connected before the handler exists, so the first print already has
    // a place to go.
    g_pCaptured = &g_lines;
  }
  g_hHandler = AddVectoredExceptionHandler(1, CaptureHandler);
}

DebugOutputCapture::~DebugOutputCapture() {
  RemoveVectoredExceptionHandler(g_hHandler);
  std::lock_guard<std::mutex> lock(g_captureMutex);
  // A handler call still running on another thread finds null here and drops its line.
  g_pCaptured = nullptr;
}

std::vector<std::string> DebugOutputCapture::Lines() const {
  std::lock_guard<std::mutex> lock(g_captureMutex);
  return g_lines;
}

void DebugOutputCapture::Clear() {
  std::lock_guard<std::mutex> lock(g_captureMutex);
  g_lines.clear();
}

// ASSERT_EQ returns from the function on failure, hence the void result; the caller carries on.
// Creating the key opens it if it already exists.
void SetDumpMsg(DWORD value) {
  HKEY hKey = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kLogKey, 0, nullptr, 0, KEY_WRITE, nullptr, &hKey,
                            nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(hKey, L"DumpMsg", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                 sizeof(value));
  RegCloseKey(hKey);
}

void RemoveDumpMsgValue() {
  HKEY hKey = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kLogKey, 0, nullptr, 0, KEY_WRITE, nullptr, &hKey,
                            nullptr),
            ERROR_SUCCESS);
  RegDeleteValueW(hKey, L"DumpMsg");
  RegCloseKey(hKey);
}

void RemoveLogKey() { RegDeleteKeyW(HKEY_LOCAL_MACHINE, kLogKey); }

ScopedLogSwitch::ScopedLogSwitch(bool on) { SetDumpMsg(on ? 1 : 0); }

ScopedLogSwitch::~ScopedLogSwitch() {
  // One more object reads the switch off, so later tests start quiet.
  SetDumpMsg(0);
  Helper quiet;
}

std::wstring ExeDirectory() {
  wchar_t wszPath[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, wszPath, MAX_PATH);
  std::wstring path(wszPath, n);
  // Without a backslash, npos + 1 wraps to 0 and the result is empty.
  return path.substr(0, path.find_last_of(L'\\') + 1);
}

std::wstring TempFilePath(const wchar_t* pwszExtension) {
  static LONG s_counter = 0;
  wchar_t wszDir[MAX_PATH];
  GetTempPathW(MAX_PATH, wszDir);
  wchar_t wszName[64];
  // Process id and atomic counter keep names apart between processes and threads; the file itself
  // is not created.
  swprintf(wszName, 64, L"tzoverlay_%lu_%ld%ls", GetCurrentProcessId(),
           InterlockedIncrement(&s_counter), pwszExtension);
  return std::wstring(wszDir) + wszName;
}

}  // namespace overlay_test
