// Drives a server DLL from a process of its own: "r" and "u" call one
// registration export and exit with its HRESULT (so a test can run
// registration in another environment); "l" starts GDI+ as a host, creates
// the object through the DLL's class factory and sets up its buffers, so a
// test can watch the DLL's own log through a debugger.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdio>

#include "IGDIDrawHelper.h"

namespace {

HRESULT CreateAndSetUp(HMODULE hDll) {
  using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
  auto pfn = reinterpret_cast<GetClassObject>(
      reinterpret_cast<void*>(GetProcAddress(hDll, "DllGetClassObject")));
  if (!pfn) return E_FAIL;
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartup(&token, &input, nullptr);
  IClassFactory* factory = nullptr;
  HRESULT hr = pfn(CLSID_CGDIDrawHelper, IID_IClassFactory, reinterpret_cast<void**>(&factory));
  if (SUCCEEDED(hr)) {
    IGDIDrawHelper* p = nullptr;
    hr = factory->CreateInstance(nullptr, IID_IGDIDrawHelper, reinterpret_cast<void**>(&p));
    factory->Release();
    if (SUCCEEDED(hr)) {
      hr = p->InitBuffer(4, 4, 1, 1);
      p->Release();
    }
  }
  Gdiplus::GdiplusShutdown(token);
  return hr;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 2;
  HMODULE hDll = LoadLibraryW(argv[2]);
  if (!hDll) return 3;
  HRESULT hr = E_FAIL;
  if (argv[1][0] == L'l') {
    hr = CreateAndSetUp(hDll);
  } else {
    using Export = HRESULT(STDAPICALLTYPE*)();
    const char* name = (argv[1][0] == L'u') ? "DllUnregisterServer" : "DllRegisterServer";
    auto pfn = reinterpret_cast<Export>(reinterpret_cast<void*>(GetProcAddress(hDll, name)));
    if (!pfn) return 4;
    hr = pfn();
    printf("%s 0x%08lx\n", name, static_cast<unsigned long>(hr));
  }
  FreeLibrary(hDll);
  return static_cast<int>(hr);
}
