// Ellipses and the arrow.
#include "debug_log.h"
#include "gdi_draw_helper.h"

HRESULT STDMETHODCALLTYPE CGDIDrawHelper::DrawEllipse(int32_t, int32_t, int32_t, int32_t,
                                                      uint32_t, int32_t) {
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CGDIDrawHelper::DrawSpotRemovalEllipse(float, float, float, float,
                                                                 uint32_t, int32_t, BYTE, BYTE) {
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CGDIDrawHelper::DrawArrow(int32_t, int32_t, int32_t, uint32_t) {
  return E_NOTIMPL;
}
