// Selection-mask boundary, irregular line and mask hit test.
#include "debug_log.h"
#include "gdi_draw_helper.h"

HRESULT STDMETHODCALLTYPE CGDIDrawHelper::UpdateIrregularLine(const POINT*, const BYTE*, int32_t,
                                                              double) {
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CGDIDrawHelper::ConnectPointsWithLine(const POINT*, int32_t) {
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CGDIDrawHelper::UpdateSelectionMask(void*, int32_t*, stMaskPara*) {
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CGDIDrawHelper::MaskHitTest(int16_t, int16_t) { return E_NOTIMPL; }
