// Cursors of the red-eye, brush and spot-removal tools.
#include "debug_log.h"
#include "gdi_draw_helper.h"

HRESULT STDMETHODCALLTYPE CGDIDrawHelper::DrawRedEyeCursor(int32_t, int32_t, int32_t, int32_t) {
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CGDIDrawHelper::DrawBrushCursor(int32_t, int32_t, int32_t, uint32_t,
                                                          int32_t, int32_t, int32_t, uint32_t,
                                                          const wchar_t*, int32_t) {
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CGDIDrawHelper::DrawSpotRemovalCursor(int32_t, int32_t, int32_t,
                                                                int32_t) {
  return E_NOTIMPL;
}
