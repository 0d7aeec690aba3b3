// The debug log as a debugger sees it: exact lines, the cut at 1023
// characters, and the registry switch.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "debug_log.h"
#include "overlay_fixture.h"

namespace {

using overlay_test::DebugOutputCapture;
using overlay_test::Helper;
using overlay_test::ScopedLogSwitch;

// Expected lines start with this; the init line's text repeats the bracketed name, so it appears
// there twice.
const std::string kPrefix = "[CGDIDrawHelper]";

std::string Line(const std::string& text) { return kPrefix + text + "\n"; }
std::string Entry(const char* op) {
  return Line(std::string("FUNCTION : CGDIDrawHelper::") + op + "() entry");
}
std::string End(const char* op) {
  return Line(std::string("FUNCTION : CGDIDrawHelper::") + op + "() end");
}
// For SetIrregularLineStyle and color the text ends in "SetIrregularLineStyle , Null Pointer :
// color"; the space before the comma belongs to it.
std::string NullAssert(const char* op, const char* name) {
  return Line(std::string("[Assert]FUNCTION : CGDIDrawHelper::") + op +
              " , Null Pointer : " + name);
}

using Lines = std::vector<std::string>;

TEST(DebugLog, ConstructorWritesTheInitLine) {
  // The switch is set before the object exists, because construction is what reads it.
  ScopedLogSwitch on(true);
  DebugOutputCapture capture;
  { Helper h; }
  EXPECT_EQ(capture.Lines(), Lines{Line("[CGDIDrawHelper][init]GDIPVER:256")});
}

struct OpCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture and declare their own
  // locals.
  HRESULT (*run)(IGDIDrawHelper*);
  HRESULT result;
  Lines lines;
};

TEST(DebugLog, BufferOperationsWriteTheirLines) {
  const OpCase cases[] = {
      {"InitBuffer",
       [](IGDIDrawHelper* p) { return p->InitBuffer(8, 8, 1, 1); },
       S_OK,
       {Entry("InitBuffer"), Entry("AllocateBuffer"), End("AllocateBuffer"), End("InitBuffer")}},
      // A refused size ends without its end line.
      {"InitBuffer refused",
       [](IGDIDrawHelper* p) { return p->InitBuffer(-1, 8, 1, 1); },
       E_FAIL,
       {Entry("InitBuffer")}},
      {"ReleaseBuffer",
       [](IGDIDrawHelper* p) { return p->ReleaseBuffer(); },
       S_OK,
       {Entry("ReleaseBuffer"), End("ReleaseBuffer")}},
      {"CleanDrawGraph",
       [](IGDIDrawHelper* p) { return p->CleanDrawGraph(); },
       S_FALSE,
       {Entry("CleanDrawGraph"), End("CleanDrawGraph")}},
      {"stripes",
       [](IGDIDrawHelper* p) {
         const DWORD c = 0;
         return p->SetIrregularLineStyle(1, &c, 0);
       },
       S_OK,
       {Entry("m_fnCreateBoundaryColorImage"), End("m_fnCreateBoundaryColorImage")}},
      {"solid",
       [](IGDIDrawHelper* p) {
         const DWORD c = 0xFFFFFFFF;
         return p->SetIrregularLineStyle(0, &c, 0);
       },
       S_OK,
       {Entry("m_fnCreateBoundaryColorImage"), End("m_fnCreateBoundaryColorImage")}},
      {"style without colour",
       [](IGDIDrawHelper* p) { return p->SetIrregularLineStyle(1, nullptr, 0); },
       E_POINTER,
       {NullAssert("SetIrregularLineStyle", "color")}},
      {"quiet getters",
       [](IGDIDrawHelper* p) {
         // The values written here are not looked at; the case checks the empty log and the last
         // call's result.
         BYTE* b;
         int32_t n;
         p->GetTargetBuffer(&b, &n);
         p->GetBoundaryColorImage(&b, &n);
         return p->StepBoundaryPhase();
       },
       S_OK,
       {}},
  };
  for (const OpCase& c : cases) {
    ScopedLogSwitch on(true);
    Helper h;
    ASSERT_EQ(h->InitBuffer(8, 8, 1, 1), S_OK);
    // Capturing starts after the constructor and InitBuffer, so their lines do not mix with those
    // of the operation under test.
    DebugOutputCapture capture;
    EXPECT_EQ(c.run(h.get()), c.result) << c.name;
    EXPECT_EQ(capture.Lines(), c.lines) << c.name;
  }
}

TEST(DebugLog, MissingBoundaryImageIsAsserted) {
  ScopedLogSwitch on(true);
  Helper h;
  // With 0 for the last two arguments there is no boundary image: the style call passes its colour
  // check, writes the image function's entry line and stops at the assert, without an end line.
  ASSERT_EQ(h->InitBuffer(8, 8, 0, 0), S_OK);
  DebugOutputCapture capture;
  const DWORD c = 0;
  EXPECT_EQ(h->SetIrregularLineStyle(1, &c, 0), E_POINTER);
  EXPECT_EQ(capture.Lines(),
            (Lines{Entry("m_fnCreateBoundaryColorImage"),
                   NullAssert("m_fnCreateBoundaryColorImage", "m_lpBoundaryColorImage")}));
}

TEST(DebugLog, LongLinesAreCutAt1023Characters) {
  ScopedLogSwitch on(true);
  { Helper h; }  // reads the switch
  const std::string text(2000, 'x');
  const std::wstring wtext(2000, L'y');
  DebugOutputCapture capture;
  DebugLogA("%s", text.c_str());
  DebugLogW(L"%ls!", wtext.c_str());
  DebugLogA("%d-%s", 42, "ok");
  // The limit counts the text alone: 16 prefix characters, 1023 of text and the newline make 1040.
  // The "!" after the wide text falls to the cut, and the short third line shows that nothing of a
  // long one is left over.
  EXPECT_EQ(capture.Lines(), (Lines{kPrefix + std::string(1023, 'x') + "\n",
                                    kPrefix + std::string(1023, 'y') + "\n", Line("42-ok")}));
}

TEST(DebugLog, WideLinesCarryThePrefix) {
  ScopedLogSwitch on(true);
  { Helper h; }
  DebugOutputCapture capture;
  DebugLogW(L"[CGDIDrawHelper][DrawToneCurve][%x]w, h = (%d, %d)", 0xbeefu, 3, -4);
  EXPECT_EQ(capture.Lines(), Lines{Line("[CGDIDrawHelper][DrawToneCurve][beef]w, h = (3, -4)")});
}

// Off, a log call formats nothing: an argument that cannot be read is never read.
TEST(DebugLog, SwitchOffWritesAndReadsNothing) {
  overlay_test::SetDumpMsg(0);
  { Helper h; }
  DebugOutputCapture capture;
  // Windows keeps the lowest 64 KB of the address space unmapped, so formatting this argument
  // would raise an access violation.
  DebugLogA("%s", reinterpret_cast<const char*>(16));
  DebugLogW(L"%ls", reinterpret_cast<const wchar_t*>(16));
  Helper h;
  h->InitBuffer(4, 4, 1, 1);
  h->ReleaseBuffer();
  EXPECT_TRUE(capture.Lines().empty());
}

// The constructor's init line is the sign that the trace is on. Each call also makes an object
// that reads the registry and may change the module-wide switch, so the order of calls in a test
// matters.
bool TraceOnAfterNewObject() {
  DebugOutputCapture capture;
  { Helper h; }
  return !capture.Lines().empty();
}

TEST(DebugLog, RegistrySwitchStates) {
  using overlay_test::RemoveDumpMsgValue;
  using overlay_test::RemoveLogKey;
  using overlay_test::SetDumpMsg;
  SetDumpMsg(1);
  EXPECT_TRUE(TraceOnAfterNewObject());
  // Negative if taken as a signed number, yet it counts as on: what matters is that it is not
  // zero.
  SetDumpMsg(0x80000000u);
  EXPECT_TRUE(TraceOnAfterNewObject());
  SetDumpMsg(0);
  EXPECT_FALSE(TraceOnAfterNewObject());
  // A key without the value switches off, even after an object switched on.
  SetDumpMsg(7);
  EXPECT_TRUE(TraceOnAfterNewObject());
  RemoveDumpMsgValue();
  EXPECT_FALSE(TraceOnAfterNewObject());
  // A missing key keeps what the last object read, on or off.
  SetDumpMsg(1);
  EXPECT_TRUE(TraceOnAfterNewObject());
  RemoveLogKey();
  EXPECT_TRUE(TraceOnAfterNewObject());
  SetDumpMsg(0);
  EXPECT_FALSE(TraceOnAfterNewObject());
  RemoveLogKey();
  EXPECT_FALSE(TraceOnAfterNewObject());
  // Puts the key back with the value 0, since without a key a later object would keep whatever
  // state stands.
  SetDumpMsg(0);
}

// A string value is not refused: whatever lands in the 4-byte number decides.
TEST(DebugLog, ValueOfAnotherTypeIsReadAsANumber) {
  HKEY hKey = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Vantorel\\Ostrevane\\CGDIDrawHelper", 0,
                            nullptr, 0, KEY_WRITE, nullptr, &hKey, nullptr),
            ERROR_SUCCESS);
  // Read as a little-endian number these four bytes are 1, so the switch goes on although the type
  // is not REG_DWORD.
  const BYTE bytes[4] = {1, 0, 0, 0};
  RegSetValueExW(hKey, L"DumpMsg", 0, REG_BINARY, bytes, 4);
  RegCloseKey(hKey);
  EXPECT_TRUE(TraceOnAfterNewObject());
  overlay_test::SetDumpMsg(0);
  EXPECT_FALSE(TraceOnAfterNewObject());
}

}  // namespace

namespace {

// Constructors on some threads rewrite the module-wide switch while other
// threads write lines: every line still arrives whole, behind its prefix.
TEST(DebugLog, ConstructorsAndLinesOnManyThreads) {
  ScopedLogSwitch on(true);
  { Helper h; }
  DebugOutputCapture capture;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < 50; ++i) Helper h;
    });
    threads.emplace_back([t] {
      for (int i = 0; i < 50; ++i) DebugLogA("thread %d line %d", t, i);
    });
  }
  for (auto& th : threads) th.join();
  const auto lines = capture.Lines();
  // Four threads make 50 objects with one init line each and four write 50 lines each: 200 + 200 =
  // 400. The first object's line came before the capture.
  EXPECT_EQ(lines.size(), 4u * 50u * 2u);
  for (const std::string& line : lines) {
    // Searching back from position 0 tests only the start of the line. The check is fatal, so
    // back() below does not run on an empty string.
    ASSERT_EQ(line.rfind(kPrefix, 0), 0u) << line;
    ASSERT_EQ(line.back(), '\n') << line;
  }
}

}  // namespace

namespace {

// The server DLL's own log as a debugger receives it: the probe runs under a
// debug loop that reads every debug-string event.
std::vector<std::string> DebuggedProbeOutput(const std::wstring& commandLine, DWORD* pExit) {
  std::vector<std::string> lines;
  // CreateProcessW may write into its command line, so it gets a copy that can be changed.
  std::wstring cmd = commandLine;
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, DEBUG_ONLY_THIS_PROCESS,
                      nullptr, nullptr, &si, &pi)) {
    return lines;
  }
  for (bool done = false; !done;) {
    DEBUG_EVENT ev = {};
    // Thirty seconds without an event end the loop; *pExit then keeps the value the caller gave
    // it.
    if (!WaitForDebugEvent(&ev, 30000)) break;
    DWORD status = DBG_CONTINUE;
    switch (ev.dwDebugEventCode) {
      case OUTPUT_DEBUG_STRING_EVENT: {
        const OUTPUT_DEBUG_STRING_INFO& s = ev.u.DebugString;
        const size_t unit = s.fUnicode ? 2 : 1;
        std::vector<char> raw(static_cast<size_t>(s.nDebugStringLength) * unit);
        SIZE_T got = 0;
        ReadProcessMemory(pi.hProcess, s.lpDebugStringData, raw.data(), raw.size(), &got);
        std::string text;
        for (size_t i = 0; i + unit <= got; i += unit) {
          // Stops at the terminator: one zero byte, or two for a wide string. Of a wide character
          // only the low byte is kept, which is enough for ASCII lines.
          if (raw[i] == 0 && (unit == 1 || raw[i + 1] == 0)) break;
          text.push_back(raw[i]);
        }
        lines.push_back(text);
        break;
      }
      case EXCEPTION_DEBUG_EVENT:
        // A process started under a debugger raises a breakpoint of its own, which is swallowed
        // here. Other exceptions go back to the process for its own handlers.
        if (ev.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT) {
          status = DBG_EXCEPTION_NOT_HANDLED;
        }
        break;
      case CREATE_PROCESS_DEBUG_EVENT:
        // The debugger owns the file handle that comes with this event and with each DLL load, and
        // has to close it.
        if (ev.u.CreateProcessInfo.hFile) CloseHandle(ev.u.CreateProcessInfo.hFile);
        break;
      case LOAD_DLL_DEBUG_EVENT:
        if (ev.u.LoadDll.hFile) CloseHandle(ev.u.LoadDll.hFile);
        break;
      case EXIT_PROCESS_DEBUG_EVENT:
        *pExit = ev.u.ExitProcess.dwExitCode;
        done = true;
        break;
      default:
        break;
    }
    // The process stays suspended until its event is continued. This holds for the exit event too,
    // so it is continued before the wait below.
    ContinueDebugEvent(ev.dwProcessId, ev.dwThreadId, status);
  }
  WaitForSingleObject(pi.hProcess, 30000);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return lines;
}

TEST(DebugLog, ServerDllLogsToTheDebugger) {
  const std::wstring dir = overlay_test::ExeDirectory();
  const std::wstring cmd =
      L"\"" + dir + L"overlay_regprobe.exe\" l \"" + dir + L"TZGDIDrawHelper.dll\"";
  DWORD exitCode = 1;
  overlay_test::SetDumpMsg(1);
  const auto on = DebuggedProbeOutput(cmd, &exitCode);
  overlay_test::SetDumpMsg(0);
  EXPECT_EQ(exitCode, 0u);
  EXPECT_EQ(on, (Lines{Line("[CGDIDrawHelper][init]GDIPVER:256"), Entry("InitBuffer"),
                       Entry("AllocateBuffer"), End("AllocateBuffer"), End("InitBuffer")}));
  // Set back to 1 so that the second run must report its own 0. With the first run's 0 left in
  // place, a process that never started would pass with an empty log.
  exitCode = 1;
  const auto off = DebuggedProbeOutput(cmd, &exitCode);
  EXPECT_EQ(exitCode, 0u);
  EXPECT_TRUE(off.empty());
}

}  // namespace
