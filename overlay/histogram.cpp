// Histogram graph, its colours and the channel mask.
#include "debug_log.h"
#include "gdi_draw_helper.h"

HRESULT STDMETHODCALLTYPE CGDIDrawHelper::DrawHistogramGraphRGB(int32_t*, int32_t*, int32_t*,
                                                                int32_t, int32_t, int32_t, int32_t,
                                                                int32_t, BYTE) {
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CGDIDrawHelper::SetHistogramColor(const DWORD*, const DWORD*) {
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CGDIDrawHelper::BackDoor(int32_t, DWORD*) { return E_NOTIMPL; }
