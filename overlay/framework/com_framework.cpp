/*
 * Carries an in-process COM server from loading to unloading. DllMain stores the module handle
 * that registration later turns into the server path, and DllGetClassObject matches a class ID
 * against the template table and returns a factory bound to that entry. The factory asks its
 * template for the object, which then lives by its own reference count. Objects and factories
 * share one live-instance counter through CBaseObject; together with the server lock count it
 * decides whether DllCanUnloadNow lets the module go. Registration walks the same template table
 * to write or remove the class keys.
 */
#include "com_framework.h"

#include <strmif.h>
#include <uuids.h>

#include <cstring>
#include <cwchar>
#include <new>

HINSTANCE g_hInst = nullptr;
OSVERSIONINFOW g_osInfo = {};

namespace {

// Changed only through interlocked calls, since COM may create and release objects on several
// threads.
volatile LONG g_cActiveObjects = 0;
volatile LONG g_cServerLocks = 0;

// The newer mapper first, the older one when the newer is missing.
HRESULT CreateSystemFilterMapper(IUnknown** ppMapper) {
  *ppMapper = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IFilterMapper2, reinterpret_cast<void**>(ppMapper));
  if (FAILED(hr)) {
    hr = CoCreateInstance(CLSID_FilterMapper, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterMapper,
                          reinterpret_cast<void**>(ppMapper));
  }
  return hr;
}

LPFNCreateFilterMapper g_pfnCreateFilterMapper = CreateSystemFilterMapper;

// Registry errors travel as Win32-facility results.
HRESULT FromRegistry(LONG lResult) { return HRESULT_FROM_WIN32(static_cast<DWORD>(lResult)); }

// Removes a key with all its subkeys, the deepest first.
LONG DeleteKeyTree(HKEY hParent, const wchar_t* pwszKey) {
  HKEY hKey = nullptr;
  LONG lResult =
      RegOpenKeyExW(hParent, pwszKey, 0, KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE | DELETE, &hKey);
  if (lResult != ERROR_SUCCESS) return lResult;
  wchar_t wszSub[256];
  for (;;) {
    // In and out parameter: the call overwrites it with the length of the name found, so it has to
    // be reset to the full buffer size on each pass.
    DWORD cch = 256;
    // Always the first subkey: each one found is gone before the next look.
    if (RegEnumKeyExW(hKey, 0, wszSub, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
      break;
    }
    // Stopping here matters: a subkey that can't be removed stays at index 0 and would be found
    // again forever.
    if (DeleteKeyTree(hKey, wszSub) != ERROR_SUCCESS) break;
  }
  RegCloseKey(hKey);
  // RegDeleteKeyW refuses a key that still has subkeys, so a failure deeper down shows up in this
  // result.
  return RegDeleteKeyW(hParent, pwszKey);
}

LONG SetStringValue(HKEY hKey, const wchar_t* pwszName, const wchar_t* pwszValue) {
  // The size is in bytes and includes the terminator: "Both" gives (4 + 1) * 2 = 10.
  const DWORD cb = static_cast<DWORD>((wcslen(pwszValue) + 1) * sizeof(wchar_t));
  return RegSetValueExW(hKey, pwszName, 0, REG_SZ, reinterpret_cast<const BYTE*>(pwszValue), cb);
}

HRESULT WriteServerKeys(const CFactoryTemplate& t, const char* pszModulePath) {
  // A GUID in text form takes 38 characters with its braces, 39 with the terminator. The key path
  // below adds the six characters of the CLSID prefix, well within 64.
  wchar_t wszClsid[40];
  StringFromGUID2(*t.m_ClsID, wszClsid, 40);
  wchar_t wszKey[64];
  swprintf(wszKey, 64, L"CLSID\\%ls", wszClsid);

  HKEY hClass = nullptr;
  LONG lResult = RegCreateKeyExW(HKEY_CLASSES_ROOT, wszKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                 KEY_WRITE, nullptr, &hClass, nullptr);
  if (lResult != ERROR_SUCCESS) return FromRegistry(lResult);
  // A null value name writes the key's default value, here the class's display name.
  lResult = SetStringValue(hClass, nullptr, t.m_Name);
  if (lResult == ERROR_SUCCESS) {
    HKEY hServer = nullptr;
    lResult = RegCreateKeyExW(hClass, L"InprocServer32", 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_WRITE, nullptr, &hServer, nullptr);
    if (lResult == ERROR_SUCCESS) {
      lResult =
          RegSetValueExA(hServer, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(pszModulePath),
                         static_cast<DWORD>(strlen(pszModulePath) + 1));
      if (lResult == ERROR_SUCCESS) lResult = SetStringValue(hServer, L"ThreadingModel", L"Both");
      RegCloseKey(hServer);
    }
  }
  RegCloseKey(hClass);
  return lResult == ERROR_SUCCESS ? S_OK : FromRegistry(lResult);
}

// Opens and releases the filter mapper inside a COM apartment of our own.
// COM is left only when this call entered it: a host that already runs COM in
// another mode keeps its apartment.
HRESULT TouchFilterMapper() {
  // S_FALSE, for a thread already initialised in the same mode, also counts as success and needs
  // its own CoUninitialize.
  const HRESULT hrInit = CoInitialize(nullptr);
  IUnknown* pMapper = nullptr;
  const HRESULT hr = g_pfnCreateFilterMapper(&pMapper);
  // The mapper must be released while COM is still initialised, hence before the CoUninitialize
  // below.
  if (SUCCEEDED(hr) && pMapper) pMapper->Release();
  CoFreeUnusedLibraries();
  if (SUCCEEDED(hrInit)) CoUninitialize();
  return hr;
}

}  // namespace

CBaseObject::CBaseObject(const wchar_t*) { InterlockedIncrement(&g_cActiveObjects); }

CBaseObject::~CBaseObject() { InterlockedDecrement(&g_cActiveObjects); }

LONG CBaseObject::ObjectsActive() { return g_cActiveObjects; }

// Without an outer object, m_pUnknown points at this object's own non-delegating interface. The
// cast works because that interface has the same three vtable slots in the same order as IUnknown.
// The outer object isn't AddRef'd, as that would make a cycle keeping both alive. The count starts
// at 0, so the creator must take the first reference.
CUnknown::CUnknown(const wchar_t* pName, IUnknown* pUnk)
    : CBaseObject(pName),
      m_pUnknown(pUnk ? pUnk
                      : reinterpret_cast<IUnknown*>(static_cast<INonDelegatingUnknown*>(this))),
      m_cRef(0) {}

CUnknown::~CUnknown() = default;

HRESULT STDMETHODCALLTYPE CUnknown::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (IsEqualIID(riid, IID_IUnknown)) {
    // The AddRef made through this cast pointer lands in NonDelegatingAddRef, so the reference
    // counts on this object even when it is aggregated.
    return GetInterface(reinterpret_cast<IUnknown*>(static_cast<INonDelegatingUnknown*>(this)),
                        ppv);
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE CUnknown::NonDelegatingAddRef() {
  return static_cast<ULONG>(InterlockedIncrement(&m_cRef));
}

ULONG STDMETHODCALLTYPE CUnknown::NonDelegatingRelease() {
  // The decision uses the returned count, because m_cRef may already have been changed by another
  // thread, or freed with the object.
  const LONG cRef = InterlockedDecrement(&m_cRef);
  if (cRef == 0) {
    delete this;
    return 0;
  }
  return static_cast<ULONG>(cRef);
}

// Hands out pUnk with a reference the caller must release; pUnk itself must not be null.
HRESULT GetInterface(IUnknown* pUnk, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = pUnk;
  pUnk->AddRef();
  return S_OK;
}

CClassFactory::CClassFactory(const CFactoryTemplate* pTemplate)
    : CBaseObject(L"Class Factory"), m_pTemplate(pTemplate), m_cRef(0) {}

HRESULT STDMETHODCALLTYPE CClassFactory::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
    return GetInterface(static_cast<IClassFactory*>(this), ppv);
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE CClassFactory::AddRef() {
  return static_cast<ULONG>(InterlockedIncrement(&m_cRef));
}

ULONG STDMETHODCALLTYPE CClassFactory::Release() {
  const LONG cRef = InterlockedDecrement(&m_cRef);
  if (cRef == 0) {
    delete this;
    return 0;
  }
  return static_cast<ULONG>(cRef);
}

HRESULT STDMETHODCALLTYPE CClassFactory::CreateInstance(IUnknown* pUnkOuter, REFIID riid,
                                                        void** pv) {
  if (!pv) return E_POINTER;
  *pv = nullptr;
  // An aggregated object can only hand its non-delegating unknown to the outer one.
  if (pUnkOuter && !IsEqualIID(riid, IID_IUnknown)) return E_NOINTERFACE;
  HRESULT hr = S_OK;
  CUnknown* pObj = m_pTemplate->CreateInstance(pUnkOuter, &hr);
  if (!pObj) return E_OUTOFMEMORY;
  // The temporary reference keeps the object alive through a failing lookup
  // and deletes it then.
  pObj->NonDelegatingAddRef();
  // When the lookup succeeds the count goes 1, 2 and back to 1, which is the caller's reference;
  // when it fails it goes 1, 0 and the object is gone.
  hr = pObj->NonDelegatingQueryInterface(riid, pv);
  pObj->NonDelegatingRelease();
  return hr;
}

HRESULT STDMETHODCALLTYPE CClassFactory::LockServer(BOOL fLock) {
  if (fLock) {
    InterlockedIncrement(&g_cServerLocks);
  } else {
    InterlockedDecrement(&g_cServerLocks);
  }
  return S_OK;
}

BOOL CClassFactory::IsLocked() { return g_cServerLocks > 0; }

void SetFilterMapperFactoryForTesting(LPFNCreateFilterMapper pfn) {
  // Passing null restores the system mapper.
  g_pfnCreateFilterMapper = pfn ? pfn : CreateSystemFilterMapper;
}

HRESULT AMovieDllRegisterServer2(BOOL bRegister) {
  char szModulePath[MAX_PATH];
  if (GetModuleFileNameA(g_hInst, szModulePath, MAX_PATH) == 0) {
    // Builds a Win32-facility HRESULT by hand: error 5 becomes 0x80070005.
    return static_cast<HRESULT>(0x80070000u | GetLastError());
  }

  if (bRegister) {
    for (int i = 0; i < g_cTemplates; ++i) {
      const HRESULT hr = WriteServerKeys(g_Templates[i], szModulePath);
      if (FAILED(hr)) return hr;
    }
    // The keys stay even when no mapper can be had.
    return TouchFilterMapper();
  }

  // The mapper is tried before anything is deleted, so a failure here leaves all class keys in
  // place.
  const HRESULT hr = TouchFilterMapper();
  if (FAILED(hr)) return hr;
  for (int i = 0; i < g_cTemplates; ++i) {
    wchar_t wszClsid[40];
    StringFromGUID2(*g_Templates[i].m_ClsID, wszClsid, 40);
    wchar_t wszKey[64];
    swprintf(wszKey, 64, L"CLSID\\%ls", wszClsid);
    // The result is ignored, so a class whose key is already absent doesn't stop the others from
    // being removed.
    DeleteKeyTree(HKEY_CLASSES_ROOT, wszKey);
  }
  return S_OK;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID) {
  if (dwReason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(hInstance);
    // Registration depends on this: with a null handle GetModuleFileNameA would return the host
    // executable's path.
    g_hInst = hInstance;
    // GetVersionExW requires the structure size to be set before the call.
    g_osInfo.dwOSVersionInfoSize = sizeof(g_osInfo);
    GetVersionExW(&g_osInfo);
  }
  return TRUE;
}

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID rclsid, REFIID riid, void** pv) {
  if (!pv) return E_POINTER;
  *pv = nullptr;
  // The class decides first: a class this module does not serve is
  // unavailable whatever interface is asked of it.
  for (int i = 0; i < g_cTemplates; ++i) {
    if (!g_Templates[i].IsClassID(rclsid)) continue;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IClassFactory)) {
      return E_NOINTERFACE;
    }
    CClassFactory* pFactory = new (std::nothrow) CClassFactory(&g_Templates[i]);
    if (!pFactory) return E_OUTOFMEMORY;
    // A new factory has count 0; this is the reference the caller receives.
    pFactory->AddRef();
    *pv = static_cast<IClassFactory*>(pFactory);
    return S_OK;
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() {
  return (CBaseObject::ObjectsActive() == 0 && !CClassFactory::IsLocked()) ? S_OK : S_FALSE;
}
