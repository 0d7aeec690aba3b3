// The helper's trace to the debugger output, switched by the "DumpMsg"
// registry value. With the switch off a call costs one flag test.
#pragma once

// Reads the switch; every object's constructor calls it.
void InitDebugLog();

void DebugLogA(const char* format, ...) __attribute__((format(ms_printf, 1, 2)));
void DebugLogW(const wchar_t* format, ...);

// Whether the trace is on (the switch as the last constructor read it).
bool DebugLogEnabled();

// The entry and end lines of one operation: "FUNCTION : %s%s" with the
// qualified name and "() entry" now, and with "() end" when the scope closes
// on the operation's normal exit. The early returns that log no end line
// leave through Abort.
class ScopedCallLog {
 public:
  explicit ScopedCallLog(const char* name) : m_name(name) {
    DebugLogA("FUNCTION : %s%s", m_name, "() entry");
  }
  ~ScopedCallLog() {
    if (m_name) DebugLogA("FUNCTION : %s%s", m_name, "() end");
  }
  ScopedCallLog(const ScopedCallLog&) = delete;
  ScopedCallLog& operator=(const ScopedCallLog&) = delete;

  // No end line for this call; passes the result through.
  template <class Result>
  Result Abort(Result result) {
    m_name = nullptr;
    return result;
  }

 private:
  const char* m_name;
};
