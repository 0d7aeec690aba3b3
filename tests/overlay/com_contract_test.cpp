// The COM contract of the server: registration keys, class objects, unload
// answers, interface lookup, aggregation and the binary slot layout.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "overlay_fixture.h"

namespace {

using overlay_test::ExeDirectory;
using overlay_test::Helper;

// Both paths are relative to HKEY_CLASSES_ROOT, the root that the helpers below open. The server
// key is a child of the class key, so a test that finds the class key gone has seen the whole
// entry removed.
const wchar_t kClassKey[] = L"CLSID\\{7FE417FA-AFA8-4BC9-A4CD-AECEB8BE6D96}";
const wchar_t kServerKey[] = L"CLSID\\{7FE417FA-AFA8-4BC9-A4CD-AECEB8BE6D96}\\InprocServer32";

// The file name is appended as it is, so ExeDirectory has to end in a path separator. The result
// carries no quotes; callers that put it on a command line add them.
std::wstring DllPath() { return ExeDirectory() + L"TZGDIDrawHelper.dll"; }

// The real server, loaded from beside the test executable.
class Server {
 public:
  // A failed load leaves a null handle. The call wrappers below do not look at it, so a test
  // asserts loaded() before it uses them.
  Server() : m_hDll(LoadLibraryW(DllPath().c_str())) {}
  // An interface pointer from the DLL has its slot table inside the DLL, so tests release their
  // pointers before the Server goes out of scope and this reference is dropped.
  ~Server() {
    if (m_hDll) FreeLibrary(m_hDll);
  }
  bool loaded() const { return m_hDll != nullptr; }
  HMODULE module() const { return m_hDll; }
  template <typename Fn>
  Fn get(const char* name) const {
    // GetProcAddress gives null for a missing export, and the null is passed on unchanged. With Fn
    // = void* the result is a plain lookup; the wrappers below call it at once and so need the
    // export to exist. The step through void* lets one template serve both uses.
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(m_hDll, name)));
  }
  HRESULT Register() const { return get<HRESULT(STDAPICALLTYPE*)()>("DllRegisterServer")(); }
  HRESULT Unregister() const { return get<HRESULT(STDAPICALLTYPE*)()>("DllUnregisterServer")(); }
  HRESULT CanUnloadNow() const { return get<HRESULT(STDAPICALLTYPE*)()>("DllCanUnloadNow")(); }
  HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** ppv) const {
    return get<HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**)>("DllGetClassObject")(clsid, iid,
                                                                                        ppv);
  }
  std::string ModulePath() const {
    char sz[MAX_PATH];
    // The return value is the length without the terminator, and the string is built from it. A
    // failed call returns 0 and gives an empty string.
    const DWORD n = GetModuleFileNameA(m_hDll, sz, MAX_PATH);
    return std::string(sz, n);
  }

 private:
  HMODULE m_hDll;
};

bool KeyExists(const wchar_t* pwszKey) {
  HKEY hKey = nullptr;
  // A failure to open for whatever reason counts as absent, so false means that the key cannot be
  // read, and the caller does not learn the error code.
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, pwszKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS) return false;
  RegCloseKey(hKey);
  return true;
}

// A REG_SZ value read back as bytes; "" with a failed read flagged.
bool ReadString(const wchar_t* pwszKey, const wchar_t* pwszName, std::wstring* pValue) {
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, pwszKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS) return false;
  wchar_t buf[MAX_PATH * 2] = {};
  // One wchar_t is held back from the size offered to the registry. The buffer starts zeroed, so a
  // value stored without its terminator still ends inside it. A longer value makes the query fail
  // and the function return false.
  DWORD cb = sizeof(buf) - sizeof(wchar_t);
  DWORD type = 0;
  const LONG r =
      RegQueryValueExW(hKey, pwszName, nullptr, &type, reinterpret_cast<BYTE*>(buf), &cb);
  RegCloseKey(hKey);
  // On this path *pValue keeps what it held before. ExpectKeysOf reuses one string for three
  // reads, so it asserts each result before it compares.
  if (r != ERROR_SUCCESS || type != REG_SZ) return false;
  *pValue = buf;
  return true;
}

// A key that cannot be opened gives 0, the same answer as a key without subkeys; the count shows
// that a key exists only when it is not 0.
size_t CountSubkeys(const wchar_t* pwszKey) {
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, pwszKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS) return 0;
  DWORD nSub = 0, nValues = 0;
  RegQueryInfoKeyW(hKey, nullptr, nullptr, nullptr, &nSub, nullptr, nullptr, &nValues, nullptr,
                   nullptr, nullptr, nullptr);
  RegCloseKey(hKey);
  return nSub;
}

// Each char becomes one wchar_t with no code page involved, which is an exact conversion for ASCII
// paths.
std::wstring Widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// A failing ASSERT in here leaves this helper but not the test that called it, so the caller's
// later steps, unregistration among them, still run.
void ExpectKeysOf(const std::string& modulePath) {
  std::wstring value;
  // A null value name reads the key's default value: the class title here, the module path under
  // the server key.
  ASSERT_TRUE(ReadString(kClassKey, nullptr, &value));
  EXPECT_EQ(value, L"TZGDIDrawHelper");
  // The single subkey allowed is InprocServer32, which the next reads open by name; anything extra
  // written below the class key fails here.
  EXPECT_EQ(CountSubkeys(kClassKey), 1u);
  ASSERT_TRUE(ReadString(kServerKey, nullptr, &value));
  EXPECT_EQ(value, Widen(modulePath));
  ASSERT_TRUE(ReadString(kServerKey, L"ThreadingModel", &value));
  EXPECT_EQ(value, L"Both");
}

class ComApartment {
 public:
  ComApartment() { m_hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
  ~ComApartment() {
    // Each successful CoInitializeEx has to be paired with one CoUninitialize, and S_FALSE, the
    // answer on a thread already initialised, counts as success. A failed call took nothing and
    // must not be paired.
    if (SUCCEEDED(m_hr)) CoUninitialize();
  }

 private:
  HRESULT m_hr;
};

TEST(ComServer, ExportsTheModuleEntries) {
  Server server;
  ASSERT_TRUE(server.loaded());
  const char* names[] = {"DllMain", "DllGetClassObject", "DllCanUnloadNow", "DllRegisterServer",
                         "DllUnregisterServer"};
  // With void* the exports are looked up and not called. DllMain in particular must not be run by
  // hand here.
  for (const char* name : names) EXPECT_NE(server.get<void*>(name), nullptr) << name;
  // Nothing else: the export directory names exactly these five.
  const BYTE* base = reinterpret_cast<const BYTE*>(server.module());
  // The handle of a loaded module is the address where its image is mapped, so the relative
  // addresses in the headers can be added to it directly.
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  // The 64-bit header type ties this test to a 64-bit build; the data directories sit at another
  // offset in a 32-bit image.
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  ASSERT_NE(dir.VirtualAddress, 0u);
  const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
  // NumberOfNames counts exports that have a name. Together with the five lookups above, a count
  // of 5 leaves no room for a sixth name.
  EXPECT_EQ(exports->NumberOfNames, 5u);
}

TEST(ComRegistration, RegisterWritesKeysAndUnregisterRemovesThem) {
  Server server;
  ASSERT_TRUE(server.loaded());
  ASSERT_EQ(server.Register(), S_OK);
  // The expected path comes from the loaded module itself, so the check shows that the DLL
  // registers its own location and not that of the process hosting it.
  ExpectKeysOf(server.ModulePath());
  // A second registration rewrites the same keys.
  ASSERT_EQ(server.Register(), S_OK);
  ExpectKeysOf(server.ModulePath());
  ASSERT_EQ(server.Unregister(), S_OK);
  EXPECT_FALSE(KeyExists(kServerKey));
  EXPECT_FALSE(KeyExists(kClassKey));
  // Nothing left to remove is no failure.
  EXPECT_EQ(server.Unregister(), S_OK);
}

DWORD RunProcess(const std::wstring& commandLine) {
  // CreateProcessW may write into the command line it is given, so it gets a writable copy and not
  // the caller's constant string.
  std::wstring cmd = commandLine;
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  const BOOL ok =
      CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
  // A process that never started is reported as 0xFFFFFFFF, which cannot be mistaken for the 0
  // that callers take as success.
  if (!ok) return 0xFFFFFFFF;
  // The exit code is final only once the process has ended. The wait has no time limit, so the
  // program run here must finish without user input.
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return code;
}

TEST(ComRegistration, Regsvr32RegistersAndUnregisters) {
  // The quotes keep a path with spaces together as one argument.
  const std::wstring dll = L"\"" + DllPath() + L"\"";
  // The /s switch suppresses regsvr32's message boxes, which would otherwise hold up the wait in
  // RunProcess.
  ASSERT_EQ(RunProcess(L"regsvr32.exe /s " + dll), 0u);
  ASSERT_TRUE(KeyExists(kServerKey));
  std::wstring value;
  ASSERT_TRUE(ReadString(kServerKey, L"ThreadingModel", &value));
  EXPECT_EQ(value, L"Both");
  {
    // Created by COM from the registered path, and drawn into.
    ComApartment com;
    IGDIDrawHelper* p = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_CGDIDrawHelper, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IGDIDrawHelper, reinterpret_cast<void**>(&p)),
              S_OK);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->InitBuffer(16, 16, 1, 1), S_OK);
    BYTE* buf = nullptr;
    int32_t n = 0;
    EXPECT_EQ(p->GetTargetBuffer(&buf, &n), S_OK);
    // 16 x 16 pixels at 4 bytes each make 1024 bytes.
    EXPECT_EQ(n, 16 * 16 * 4);
    EXPECT_EQ(p->CleanDrawGraph(), S_FALSE);
    // A result of 0 means the last reference is gone. It has to go before CoFreeUnusedLibraries,
    // which asks the server whether it can be unloaded, and before the apartment is left at the
    // end of the block.
    EXPECT_EQ(p->Release(), 0u);
    CoFreeUnusedLibraries();
  }
  ASSERT_EQ(RunProcess(L"regsvr32.exe /u /s " + dll), 0u);
  EXPECT_FALSE(KeyExists(kClassKey));
}

// Disables the mapper's DLL (quartz) for the probe executable alone, through
// Wine's per-application overrides; elsewhere the test has no means to.
class QuartzDisabledForProbe {
 public:
  QuartzDisabledForProbe() {
    // Only Wine's ntdll exports wine_get_version, so finding the name tells Wine from Windows.
    // When it is missing the constructor returns without touching the registry.
    m_onWine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    if (!m_onWine) return;
    HKEY hKey = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &hKey,
                        nullptr) == ERROR_SUCCESS) {
      const wchar_t value[] = L"disabled";
      // The size is in bytes and includes the terminator, as REG_SZ requires: 9 characters of 2
      // bytes, 18 in all.
      RegSetValueExW(hKey, L"quartz", 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                     sizeof(value));
      RegCloseKey(hKey);
    }
  }
  ~QuartzDisabledForProbe() {
    // Deletes the key together with the value in it, so that probe runs after this object's
    // lifetime load the mapper again.
    if (m_onWine) RegDeleteKeyW(HKEY_CURRENT_USER, kKey);
  }
  bool onWine() const { return m_onWine; }

 private:
  // The executable's name is part of the key, so the override reaches processes started from that
  // file. This is why the test registers through a separate probe and not in its own process.
  static constexpr const wchar_t* kKey =
      L"Software\\Wine\\AppDefaults\\overlay_regprobe.exe\\DllOverrides";
  bool m_onWine = false;
};

// Without the system's filter mapper registration keeps its keys and reports
// the failure, and unregistration removes nothing.
TEST(ComRegistration, NoFilterMapperKeepsKeysAndFails) {
  const std::wstring probe = L"\"" + ExeDirectory() + L"overlay_regprobe.exe\" ";
  const std::wstring dll = L"\"" + DllPath() + L"\"";
  {
    QuartzDisabledForProbe noQuartz;
    // GTEST_SKIP returns from the whole test, so the unregistration after the block is not reached
    // either; nothing has been registered by then.
    if (!noQuartz.onWine()) GTEST_SKIP() << "the mapper's DLL can be disabled only under Wine";
    // The probe's exit code is read back as an HRESULT: both are 32 bits wide, and the cast
    // restores the sign that FAILED tests.
    const DWORD reg = RunProcess(probe + L"r " + dll);
    EXPECT_TRUE(FAILED(static_cast<HRESULT>(reg))) << std::hex << reg;
    EXPECT_TRUE(KeyExists(kServerKey));
    const DWORD unreg = RunProcess(probe + L"u " + dll);
    EXPECT_TRUE(FAILED(static_cast<HRESULT>(unreg))) << std::hex << unreg;
    // The failed unregistration must leave the keys in place; the run after the block then has
    // something to remove.
    EXPECT_TRUE(KeyExists(kServerKey));
  }
  // With the mapper back, unregistration works.
  EXPECT_EQ(RunProcess(probe + L"u " + dll), 0u);
  EXPECT_FALSE(KeyExists(kClassKey));
}

HRESULT NoMapper(IUnknown** ppMapper) {
  *ppMapper = nullptr;
  // A specific code, so the test below can tell that registration hands on the mapper's own result
  // and not some general failure.
  return REGDB_E_CLASSNOTREG;
}

// The same path through the in-process seam, with its exact result.
TEST(ComRegistration, FailingMapperSeamReturnsItsResult) {
  // The replacement stays in force until it is set back to null, so the test restores it before
  // the final unregistration, which needs the real mapper.
  SetFilterMapperFactoryForTesting(NoMapper);
  EXPECT_EQ(AMovieDllRegisterServer2(TRUE), REGDB_E_CLASSNOTREG);
  char exe[MAX_PATH];
  // The registration code called here is linked into the test program, so the path it writes is
  // that of the executable, found with a null module handle.
  const DWORD n = GetModuleFileNameA(nullptr, exe, MAX_PATH);
  ExpectKeysOf(std::string(exe, n));
  EXPECT_EQ(AMovieDllRegisterServer2(FALSE), REGDB_E_CLASSNOTREG);
  EXPECT_TRUE(KeyExists(kServerKey));
  SetFilterMapperFactoryForTesting(nullptr);
  EXPECT_EQ(AMovieDllRegisterServer2(FALSE), S_OK);
  EXPECT_FALSE(KeyExists(kClassKey));
}

// A caller already in the multithreaded apartment keeps it: registration
// leaves COM only when its own CoInitialize entered it.
TEST(ComRegistration, CallerApartmentSurvivesRegistration) {
  Server server;
  ASSERT_TRUE(server.loaded());
  // Both results start as failures. If the worker cannot enter its apartment it returns early, and
  // the checks after the join then report it.
  HRESULT afterRegister = E_UNEXPECTED, reinit = E_UNEXPECTED;
  // The apartment belongs to a thread, so a fresh one is used; the test runner's own thread keeps
  // whatever state it has.
  std::thread worker([&] {
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) return;
    afterRegister = server.Register();
    // Still initialised: entering again only counts (S_FALSE).
    reinit = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // Two successful entries need two exits. This one pairs with the second CoInitializeEx, the
    // next with the first.
    if (SUCCEEDED(reinit)) CoUninitialize();
    CoUninitialize();
  });
  // The worker uses the server and writes both results, so it has to finish before they are read
  // and before the server is unloaded.
  worker.join();
  EXPECT_EQ(afterRegister, S_OK);
  EXPECT_EQ(reinit, S_FALSE);
  EXPECT_EQ(server.Unregister(), S_OK);
}

// An outer object that only counts what reaches it.
struct CountingOuter : IUnknown {
  // The three counters only go up. Release does not lower nAddRef or destroy anything, so the
  // object can live on the stack, and the return values are call counts and not a reference count.
  LONG nQuery = 0, nAddRef = 0, nRelease = 0;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppv) override {
    ++nQuery;
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++nAddRef); }
  ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(++nRelease); }
};

TEST(ComClassObject, HandsOutFactoriesForItsClassOnly) {
  Server server;
  ASSERT_TRUE(server.loaded());
  const CLSID other = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
  struct Case {
    const CLSID* clsid;
    const IID* iid;
    HRESULT result;
  };
  const Case cases[] = {
      {&CLSID_CGDIDrawHelper, &IID_IClassFactory, S_OK},
      {&CLSID_CGDIDrawHelper, &IID_IUnknown, S_OK},
      {&CLSID_CGDIDrawHelper, &IID_IGDIDrawHelper, E_NOINTERFACE},
      {&other, &IID_IClassFactory, CLASS_E_CLASSNOTAVAILABLE},
      {&IID_IGDIDrawHelper, &IID_IClassFactory, CLASS_E_CLASSNOTAVAILABLE},
      // The class is looked at before the interface.
      {&other, &IID_IGDIDrawHelper, CLASS_E_CLASSNOTAVAILABLE},
      {&other, &IID_IUnknown, CLASS_E_CLASSNOTAVAILABLE},
      {&other, &IID_NULL, CLASS_E_CLASSNOTAVAILABLE},
  };
  for (const Case& c : cases) {
    // Starts as a non-null marker, so a null afterwards proves that the failing call cleared the
    // pointer itself.
    void* pv = reinterpret_cast<void*>(1);
    EXPECT_EQ(server.GetClassObject(*c.clsid, *c.iid, &pv), c.result);
    if (c.result == S_OK) {
      ASSERT_NE(pv, nullptr);
      // Reaching 0 shows that the call handed out exactly one reference and that the server keeps
      // none of its own to the factory.
      EXPECT_EQ(static_cast<IUnknown*>(pv)->Release(), 0u);
    } else {
      EXPECT_EQ(pv, nullptr);
    }
  }
  EXPECT_EQ(server.CanUnloadNow(), S_OK);
}

TEST(ComClassObject, CanUnloadOnlyWithoutObjectsFactoriesOrLocks) {
  Server server;
  ASSERT_TRUE(server.loaded());
  EXPECT_EQ(server.CanUnloadNow(), S_OK);
  IClassFactory* factory = nullptr;
  ASSERT_EQ(server.GetClassObject(CLSID_CGDIDrawHelper, IID_IClassFactory,
                                  reinterpret_cast<void**>(&factory)),
            S_OK);
  EXPECT_EQ(server.CanUnloadNow(), S_FALSE);  // the factory lives
  IGDIDrawHelper* p = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IGDIDrawHelper, reinterpret_cast<void**>(&p)),
            S_OK);
  // The lock outlives the factory that took it: the factory is released on the next line, yet the
  // server must still refuse to unload once the object is gone too.
  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  EXPECT_EQ(factory->Release(), 0u);
  EXPECT_EQ(server.CanUnloadNow(), S_FALSE);  // object and lock
  EXPECT_EQ(p->Release(), 0u);
  EXPECT_EQ(server.CanUnloadNow(), S_FALSE);  // the lock alone
  ASSERT_EQ(server.GetClassObject(CLSID_CGDIDrawHelper, IID_IClassFactory,
                                  reinterpret_cast<void**>(&factory)),
            S_OK);
  // A second factory undoes the lock taken through the first, so the lock count belongs to the
  // module and not to one factory. The server still refuses afterwards, because this factory is
  // alive.
  EXPECT_EQ(factory->LockServer(FALSE), S_OK);
  EXPECT_EQ(server.CanUnloadNow(), S_FALSE);
  EXPECT_EQ(factory->Release(), 0u);
  EXPECT_EQ(server.CanUnloadNow(), S_OK);
}

TEST(ComClassObject, FactoryCreatesAndRefusesAggregationForOtherInterfaces) {
  Server server;
  ASSERT_TRUE(server.loaded());
  IClassFactory* factory = nullptr;
  ASSERT_EQ(server.GetClassObject(CLSID_CGDIDrawHelper, IID_IClassFactory,
                                  reinterpret_cast<void**>(&factory)),
            S_OK);
  CountingOuter outer;
  struct Case {
    bool outer;
    const IID* iid;
    HRESULT result;
  };
  // The last row pairs an outer object with an interface other than IUnknown, which COM forbids:
  // an aggregating caller must first get the inner object's own IUnknown.
  const Case cases[] = {
      {false, &IID_IGDIDrawHelper, S_OK},
      {false, &IID_IUnknown, S_OK},
      {false, &IID_IClassFactory, E_NOINTERFACE},
      {true, &IID_IGDIDrawHelper, E_NOINTERFACE},
  };
  for (const Case& c : cases) {
    void* pv = reinterpret_cast<void*>(1);
    EXPECT_EQ(factory->CreateInstance(c.outer ? &outer : nullptr, *c.iid, &pv), c.result);
    if (c.result == S_OK) {
      ASSERT_NE(pv, nullptr);
      EXPECT_EQ(static_cast<IUnknown*>(pv)->Release(), 0u);
    } else {
      EXPECT_EQ(pv, nullptr);
    }
  }
  // The refusal comes before any call on the outer object.
  EXPECT_EQ(outer.nQuery + outer.nAddRef + outer.nRelease, 0);
  EXPECT_EQ(factory->Release(), 0u);
  // A failed lookup leaves no object behind.
  EXPECT_EQ(server.CanUnloadNow(), S_OK);
}

TEST(ComObject, QueryInterfaceRules) {
  Helper h;
  CGDIDrawHelper* obj = h.object();
  IGDIDrawHelper* itf = h.get();
  // The address expected for an IUnknown lookup. It is kept as void* because the two base classes
  // of the object sit at different addresses.
  void* const ndu = static_cast<INonDelegatingUnknown*>(obj);
  // Helper holds one reference of its own, so the first AddRef answers 2.
  EXPECT_EQ(itf->AddRef(), 2u);
  EXPECT_EQ(itf->Release(), 1u);

  void* pv = nullptr;
  ASSERT_EQ(itf->QueryInterface(IID_IGDIDrawHelper, &pv), S_OK);
  EXPECT_EQ(pv, static_cast<void*>(itf));
  EXPECT_EQ(itf->AddRef(), 3u);  // one from the lookup, one here
  itf->Release();
  itf->Release();

  ASSERT_EQ(itf->QueryInterface(IID_IUnknown, &pv), S_OK);
  EXPECT_EQ(pv, ndu);
  EXPECT_NE(pv, static_cast<void*>(itf));
  // The pointer really leads to the non-delegating interface. Calling it as IUnknown works because
  // its three methods stand in the same slot order; the count falls from 2 to 1.
  EXPECT_EQ(static_cast<IUnknown*>(pv)->Release(), 1u);

  const IID others[] = {IID_IClassFactory, IID_IDispatch, CLSID_CGDIDrawHelper};
  for (const IID& iid : others) {
    pv = reinterpret_cast<void*>(1);
    EXPECT_EQ(itf->QueryInterface(iid, &pv), E_NOINTERFACE);
    EXPECT_EQ(pv, nullptr);
  }
  const IID all[] = {IID_IGDIDrawHelper, IID_IUnknown, IID_IClassFactory};
  // A null result pointer is refused for supported and unsupported interfaces alike.
  for (const IID& iid : all) EXPECT_EQ(itf->QueryInterface(iid, nullptr), E_POINTER);
  // An answer of 2 shows that the count was still 1, so none of the failed lookups above kept a
  // reference.
  EXPECT_EQ(itf->AddRef(), 2u);
  itf->Release();
}

TEST(ComObject, AggregatedObjectRoutesItsUnknownToTheOuter) {
  CountingOuter outer;
  // The counter covers the whole process, so the test compares against its value at the start and
  // not against 0.
  const LONG before = CBaseObject::ObjectsActive();
  HRESULT hr = S_OK;
  CUnknown* inner = CGDIDrawHelper::CreateInstance(&outer, &hr);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(CBaseObject::ObjectsActive(), before + 1);
  EXPECT_EQ(inner->GetOwner(), &outer);
  // A new object starts with a count of 0, and this first reference is the one that keeps the
  // inner object alive.
  EXPECT_EQ(inner->NonDelegatingAddRef(), 1u);

  IGDIDrawHelper* itf = nullptr;
  ASSERT_EQ(inner->NonDelegatingQueryInterface(IID_IGDIDrawHelper, reinterpret_cast<void**>(&itf)),
            S_OK);
  EXPECT_EQ(outer.nAddRef, 1);  // the lookup's reference went to the outer
  itf->AddRef();
  itf->Release();
  void* pv = nullptr;
  // Calls through the interface go to the outer, which refuses everything, even an interface that
  // the inner object supports.
  EXPECT_EQ(itf->QueryInterface(IID_IGDIDrawHelper, &pv), E_NOINTERFACE);  // the outer's answer
  EXPECT_EQ(outer.nAddRef, 2);
  EXPECT_EQ(outer.nRelease, 1);
  EXPECT_EQ(outer.nQuery, 1);
  // The inner count never moved.
  EXPECT_EQ(inner->NonDelegatingAddRef(), 2u);
  EXPECT_EQ(inner->NonDelegatingRelease(), 1u);
  // The non-delegating IUnknown answer stays the inner's own.
  ASSERT_EQ(inner->NonDelegatingQueryInterface(IID_IUnknown, &pv), S_OK);
  EXPECT_EQ(pv, static_cast<void*>(static_cast<INonDelegatingUnknown*>(inner)));
  EXPECT_EQ(inner->NonDelegatingRelease(), 1u);
  EXPECT_EQ(inner->NonDelegatingRelease(), 0u);
  EXPECT_EQ(CBaseObject::ObjectsActive(), before);
}

// The host reaches the slots by position; a few observable ones, called
// through the raw table.
TEST(ComObject, SlotsSitAtTheirPositions) {
  Helper h;
  IGDIDrawHelper* itf = h.get();
  // An interface pointer leads to an object whose first word is the address of its slot table.
  // Slots 0 to 2 are those of IUnknown, so the interface's own methods begin at 3.
  void** vtbl = *reinterpret_cast<void***>(itf);
  using Init = HRESULT(STDMETHODCALLTYPE*)(IGDIDrawHelper*, int32_t, int32_t, BYTE, BYTE);
  using NoArgs = HRESULT(STDMETHODCALLTYPE*)(IGDIDrawHelper*);
  using GetBuf = HRESULT(STDMETHODCALLTYPE*)(IGDIDrawHelper*, BYTE**, int32_t*);
  ASSERT_EQ(reinterpret_cast<Init>(vtbl[3])(itf, 5, 3, 1, 0), S_OK);
  BYTE* p = nullptr;
  int32_t n = 0;
  EXPECT_EQ(reinterpret_cast<GetBuf>(vtbl[4])(itf, &p, &n), S_OK);
  // 5 x 3 pixels at 4 bytes each make 60 bytes.
  EXPECT_EQ(n, 60);
  EXPECT_EQ(reinterpret_cast<GetBuf>(vtbl[5])(itf, &p, &n), S_OK);
  // The second buffer has the same 3 rows but 17 pixels in each, 204 bytes, so the size tells slot
  // 5 from slot 4, which has the same signature.
  EXPECT_EQ(n, 17 * 3 * 4);
  EXPECT_EQ(reinterpret_cast<NoArgs>(vtbl[17])(itf), S_FALSE);
  EXPECT_EQ(reinterpret_cast<NoArgs>(vtbl[22])(itf), S_OK);
  // S_OK alone would not show which method ran; the changed field does.
  EXPECT_EQ(h.fields().nBoundaryPhase, 1);
  // Comes last because it leaves the object without a target buffer, as the next line checks.
  EXPECT_EQ(reinterpret_cast<NoArgs>(vtbl[6])(itf), S_OK);
  EXPECT_EQ(h.fields().lpTargetBuffer, nullptr);
}

// The object starts with the framework's part (slot table, owner, count),
// then the interface's slot table.
TEST(ComObject, ObjectLayoutPutsTheInterfaceAfterTheFrameworkPart) {
  Helper h;
  const char* base = reinterpret_cast<const char*>(static_cast<CUnknown*>(h.object()));
  EXPECT_EQ(reinterpret_cast<const char*>(static_cast<INonDelegatingUnknown*>(h.object())), base);
  // In a 64-bit build the slot table pointer, the owner pointer and the count with its padding
  // take 8 bytes each, 24 together.
  EXPECT_EQ(reinterpret_cast<const char*>(h.get()) - base, 24);
}

}  // namespace
