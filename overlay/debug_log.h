// The helper's trace to the debugger output, switched by the "DumpMsg"
// registry value. With the switch off a call costs one flag test.
#pragma once

// Reads the switch; every object's constructor calls it.
void InitDebugLog();

void DebugLogA(const char* format, ...) __attribute__((format(ms_printf, 1, 2)));
void DebugLogW(const wchar_t* format, ...);

// Whether the trace is on (the switch as the last constructor read it).
bool DebugLogEnabled();
