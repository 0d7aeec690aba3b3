/*
 * Provides the module's single entry in the factory table, the registration exports and the
 * construction, destruction and interface lookup of the overlay object. A class factory reaches
 * CreateInstance through g_Templates. The new object starts without buffers, and its destructor
 * gives back whatever later calls have allocated.
 */
#include "gdi_draw_helper.h"

#include <cstring>
#include <new>

#include "debug_log.h"

// The module's one creatable class.
CFactoryTemplate g_Templates[] = {
    {L"TZGDIDrawHelper", &CLSID_CGDIDrawHelper, CGDIDrawHelper::CreateInstance, nullptr, nullptr},
};
// Derived from the array, one row giving 1, so a new row needs no second edit here.
int g_cTemplates = sizeof(g_Templates) / sizeof(g_Templates[0]);

extern "C" HRESULT STDAPICALLTYPE DllRegisterServer() { return AMovieDllRegisterServer2(TRUE); }

extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer() { return AMovieDllRegisterServer2(FALSE); }

// Since success leaves *phr untouched, the caller has to set it beforehand; phr itself may be
// null.
CUnknown* CALLBACK CGDIDrawHelper::CreateInstance(IUnknown* pUnk, HRESULT* phr) {
  CGDIDrawHelper* pObj = new (std::nothrow) CGDIDrawHelper(pUnk);
  if (!pObj) {
    if (phr) *phr = E_OUTOFMEMORY;
    return nullptr;
  }
  return pObj;
}

CGDIDrawHelper::CGDIDrawHelper(IUnknown* pUnk)
    : CUnknown(nullptr, pUnk),
      m_hMemDC(nullptr),
      m_bmi(),
      m_hDIB(nullptr),
      m_hOldBitmap(nullptr),
      m_pBitmap(),
      m_lpTargetBuffer(nullptr),
      m_pBufferTemp(nullptr),
      m_nBufferSize(0),
      m_nWidth(0),
      m_nHeight(0),
      m_dwHistogramChannels(63),
      m_bInverseMask(0),
      m_lpBoundaryColorImage(nullptr),
      m_nBoundaryImageSize(0),
      m_nBoundaryPhase(0),
      m_lineColor(0),
      m_toneCurveColor(0),
      m_histogramFgColor(0),
      m_histogramBgColor(0),
      m_stMaskPara(),
      m_bToneCurveAllocated(0),
      m_pToneCurvePoints(),
      m_pToneCurveUpperPoints(),
      m_pToneCurveLowerPoints() {
  InitDebugLog();
  memset(&m_bmi, 0, sizeof(m_bmi));
  memset(&m_stMaskPara, 0, sizeof(m_stMaskPara));
  InitializeCriticalSection(&m_csMask);
  DebugLogA("[CGDIDrawHelper][init]GDIPVER:%d", 256);
}

CGDIDrawHelper::~CGDIDrawHelper() {
  DeleteCriticalSection(&m_csMask);
  m_fnReleaseDIBSection();
  // A bitmap object made over pixels does not own them, so it goes before the target buffer is
  // freed.
  m_pBitmap.reset();
  m_pToneCurvePoints.reset();
  m_pToneCurveUpperPoints.reset();
  m_pToneCurveLowerPoints.reset();
  m_pBufferTemp = nullptr;
  if (m_lpTargetBuffer) {
    free(m_lpTargetBuffer);
    m_lpTargetBuffer = nullptr;
  }
  if (m_lpBoundaryColorImage) {
    free(m_lpBoundaryColorImage);
    m_lpBoundaryColorImage = nullptr;
    m_nBoundaryImageSize = 0;
  }
}

HRESULT STDMETHODCALLTYPE CGDIDrawHelper::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (IsEqualIID(riid, IID_IGDIDrawHelper)) {
    // The reference goes through the interface part, that is to the owner.
    return GetInterface(static_cast<IGDIDrawHelper*>(this), ppv);
  }
  return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}
