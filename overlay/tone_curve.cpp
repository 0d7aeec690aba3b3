// Tone curve with its range band.
#include "debug_log.h"
#include "gdi_draw_helper.h"

HRESULT STDMETHODCALLTYPE CGDIDrawHelper::DrawToneCurve(POINT*, POINT*, POINT*, BYTE) {
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CGDIDrawHelper::SetToneCurveColor(const DWORD*) { return E_NOTIMPL; }
