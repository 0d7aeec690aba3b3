// Calls one registration export of a server DLL and exits with its HRESULT,
// so that a test can run registration in a process of its own environment.
#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 2;
  HMODULE hDll = LoadLibraryW(argv[2]);
  if (!hDll) return 3;
  using Export = HRESULT(STDAPICALLTYPE*)();
  const char* name = (argv[1][0] == L'u') ? "DllUnregisterServer" : "DllRegisterServer";
  auto pfn = reinterpret_cast<Export>(reinterpret_cast<void*>(GetProcAddress(hDll, name)));
  if (!pfn) return 4;
  const HRESULT hr = pfn();
  printf("%s 0x%08lx\n", name, static_cast<unsigned long>(hr));
  FreeLibrary(hDll);
  return static_cast<int>(hr);
}
