#include "debug_log.h"

#include <windows.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <mutex>

namespace {

// The switch is one atomic byte and the prefixes are formatted once, before
// the switch can first turn on: constructors on other threads may rewrite the
// switch while lines are being written, and no reader ever sees a half-made
// prefix.
std::atomic<unsigned char> g_bDumpMsg{0};
char g_szLogPrefix[30] = "";
wchar_t g_wszLogPrefix[30] = L"";
std::once_flag g_prefixOnce;

constexpr const char* kClassName = "CGDIDrawHelper";
constexpr int kLineChars = 1024;

void FormatPrefixes() {
  snprintf(g_szLogPrefix, sizeof(g_szLogPrefix), "[%s]", kClassName);
  // The wide prefix holds the same text as the narrow one.
  size_t i = 0;
  for (; g_szLogPrefix[i] != '\0' && i + 1 < 30; ++i) {
    g_wszLogPrefix[i] = static_cast<unsigned char>(g_szLogPrefix[i]);
  }
  g_wszLogPrefix[i] = L'\0';
}

}  // namespace

void InitDebugLog() {
  wchar_t wszKey[260] = L"";
  wcsncat(wszKey, L"SOFTWARE\\Vantorel\\Ostrevane", 259 - wcslen(wszKey));
  wcsncat(wszKey, L"\\", 259 - wcslen(wszKey));
  wcsncat(wszKey, L"CGDIDrawHelper", 259 - wcslen(wszKey));

  HKEY hKey = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, wszKey, 0, KEY_QUERY_VALUE, &hKey) != ERROR_SUCCESS) {
    return;  // an unreadable key keeps the earlier setting
  }
  DWORD dwValue = 0;
  DWORD cbValue = sizeof(dwValue);
  // Neither the type nor the result is looked at: a missing value leaves 0.
  RegQueryValueExW(hKey, L"DumpMsg", nullptr, nullptr, reinterpret_cast<BYTE*>(&dwValue), &cbValue);
  RegCloseKey(hKey);

  std::call_once(g_prefixOnce, FormatPrefixes);
  g_bDumpMsg.store(dwValue > 0 ? 1 : 0, std::memory_order_release);
}

bool DebugLogEnabled() { return g_bDumpMsg.load(std::memory_order_acquire) != 0; }

void DebugLogA(const char* format, ...) {
  if (!DebugLogEnabled()) return;
  // The buffer is cleared first, so a line cut at 1023 characters stays
  // terminated.
  char szText[kLineChars] = {};
  va_list args;
  va_start(args, format);
  _vsnprintf(szText, kLineChars - 1, format, args);
  va_end(args);

  const size_t cchPrefix = strlen(g_szLogPrefix);
  const size_t cchText = strlen(szText);
  char* pszLine = static_cast<char*>(malloc(cchPrefix + cchText + 2));
  if (!pszLine) return;
  memcpy(pszLine, g_szLogPrefix, cchPrefix);
  memcpy(pszLine + cchPrefix, szText, cchText);
  pszLine[cchPrefix + cchText] = '\n';
  pszLine[cchPrefix + cchText + 1] = '\0';
  OutputDebugStringA(pszLine);
  free(pszLine);
}

void DebugLogW(const wchar_t* format, ...) {
  if (!DebugLogEnabled()) return;
  wchar_t wszText[kLineChars] = {};
  va_list args;
  va_start(args, format);
  _vsnwprintf(wszText, kLineChars - 1, format, args);
  va_end(args);

  const size_t cchPrefix = wcslen(g_wszLogPrefix);
  const size_t cchText = wcslen(wszText);
  wchar_t* pwszLine = static_cast<wchar_t*>(malloc((cchPrefix + cchText + 2) * sizeof(wchar_t)));
  if (!pwszLine) return;
  wmemcpy(pwszLine, g_wszLogPrefix, cchPrefix);
  wmemcpy(pwszLine + cchPrefix, wszText, cchText);
  pwszLine[cchPrefix + cchText] = L'\n';
  pwszLine[cchPrefix + cchText + 1] = L'\0';
  OutputDebugStringW(pwszLine);
  free(pwszLine);
}
