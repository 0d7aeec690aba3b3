// A small in-process COM framework: counted base objects, an aggregatable
// unknown, one class factory over a table of factory templates, and the
// module entry points that COM calls. The module supplies g_Templates and
// g_cTemplates; everything else lives here.
#pragma once

#include <windows.h>
#include <unknwn.h>

// The unknown that an aggregated object answers with when it is asked for
// IUnknown itself. Its first three slots mirror IUnknown's, so a pointer to it
// can stand in for the object's own owner when there is no outer object.
struct INonDelegatingUnknown {
  virtual HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) = 0;
  virtual ULONG STDMETHODCALLTYPE NonDelegatingAddRef() = 0;
  virtual ULONG STDMETHODCALLTYPE NonDelegatingRelease() = 0;
};

// Every live object of the module, class factories included, is counted so
// that DllCanUnloadNow can answer. It holds no data and no slot table of its
// own, so a derived object keeps the layout its host expects.
class CBaseObject {
 public:
  explicit CBaseObject(const wchar_t* pName);
  ~CBaseObject();
  CBaseObject(const CBaseObject&) = delete;
  CBaseObject& operator=(const CBaseObject&) = delete;

  static LONG ObjectsActive();
};

class CUnknown : public INonDelegatingUnknown, public CBaseObject {
 public:
  // A null owner makes the object its own owner.
  CUnknown(const wchar_t* pName, IUnknown* pUnk);
  virtual ~CUnknown();

  HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
  ULONG STDMETHODCALLTYPE NonDelegatingAddRef() override;
  ULONG STDMETHODCALLTYPE NonDelegatingRelease() override;

  IUnknown* GetOwner() const { return m_pUnknown; }

 private:
  IUnknown* const m_pUnknown;

 protected:
  volatile LONG m_cRef;
};

// Hands out pUnk through ppv with one reference added.
HRESULT GetInterface(IUnknown* pUnk, void** ppv);

// The IUnknown slots of an interface part, passed on to the owner.
#define DECLARE_IUNKNOWN                                                       \
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override { \
    return GetOwner()->QueryInterface(riid, ppv);                              \
  }                                                                            \
  ULONG STDMETHODCALLTYPE AddRef() override { return GetOwner()->AddRef(); }   \
  ULONG STDMETHODCALLTYPE Release() override { return GetOwner()->Release(); }

using LPFNNewCOMObject = CUnknown*(CALLBACK*)(IUnknown* pUnkOuter, HRESULT* phr);
using LPFNInitRoutine = void(CALLBACK*)(BOOL bLoading, const CLSID* rclsid);

// One creatable class of the module.
struct CFactoryTemplate {
  const WCHAR* m_Name;
  const CLSID* m_ClsID;
  LPFNNewCOMObject m_lpfnNew;
  LPFNInitRoutine m_lpfnInit;
  const void* m_pAMovieSetup_Filter;  // filter set-up record, none in this module

  BOOL IsClassID(REFCLSID rclsid) const { return IsEqualCLSID(*m_ClsID, rclsid); }
  CUnknown* CreateInstance(IUnknown* pUnkOuter, HRESULT* phr) const {
    return m_lpfnNew(pUnkOuter, phr);
  }
};

extern CFactoryTemplate g_Templates[];
extern int g_cTemplates;

// The module handle and system version recorded at process attach.
extern HINSTANCE g_hInst;
extern OSVERSIONINFOW g_osInfo;

class CClassFactory final : public IClassFactory, public CBaseObject {
 public:
  explicit CClassFactory(const CFactoryTemplate* pTemplate);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** pv) override;
  HRESULT STDMETHODCALLTYPE LockServer(BOOL fLock) override;

  static BOOL IsLocked();

 private:
  const CFactoryTemplate* m_pTemplate;
  volatile LONG m_cRef;
};

// Writes (TRUE) or removes (FALSE) the registry entries of every template and
// opens the system's filter mapper on the way.
HRESULT AMovieDllRegisterServer2(BOOL bRegister);

// Loads the filter mapper; a seam so that the path without one can be tested.
using LPFNCreateFilterMapper = HRESULT (*)(IUnknown** ppMapper);
void SetFilterMapperFactoryForTesting(LPFNCreateFilterMapper pfn);

extern "C" BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID pReserved);
extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID rclsid, REFIID riid, void** pv);
extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow();
