// Tone curve with its range band.
#include <cstring>

#include "debug_log.h"
#include "draw_band.h"
#include "gdi_draw_helper.h"
#include "scoped.h"

namespace {

constexpr const char* kDrawToneCurve = "CGDIDrawHelper::DrawToneCurve";

// The host always hands over 256 points: 85 joined cubic segments.
constexpr int32_t kCurvePoints = 256;

// Width of the band column at point i: the step from the previous point of
// the same list. Point 0 has no previous point and nothing before a list
// may be read, so its column takes the step to the next point instead,
// which closes the band without a gap at its left end. Formed in 64 bits,
// as the points may lie anywhere.
int64_t BandColumnWidth(const POINT* list, int32_t i) {
  return i > 0 ? int64_t{list[i].x} - list[i - 1].x : int64_t{list[1].x} - list[0].x;
}

// The curve moved one pixel up or down, as stored: a point at the int32 limit
// stays there (the drawing itself moves it exactly).
LONG Moved(LONG y, int32_t dy) { return ClampToBand(int64_t{y} + dy, INT32_MIN, INT32_MAX); }

}  // namespace

HRESULT STDMETHODCALLTYPE CGDIDrawHelper::DrawToneCurve(POINT* pnPointList, POINT* pnMaxList,
                                                        POINT* pnMinList, BYTE bDrawRange) {
  ScopedCallLog log(kDrawToneCurve);
  if (!m_lpTargetBuffer) {
    DebugLogA("[Assert]FUNCTION : %s , Null Pointer : m_lpTargetBuffer", kDrawToneCurve);
    return log.Abort(E_POINTER);
  }
  if (!pnPointList) {
    DebugLogA("[Assert]FUNCTION : %s , Null Pointer : pnPointList", kDrawToneCurve);
    return log.Abort(E_POINTER);
  }
  if (!pnMaxList) {
    DebugLogA("[Assert]FUNCTION : %s , Null Pointer : pnMaxList", kDrawToneCurve);
    return log.Abort(E_POINTER);
  }
  if (!pnMinList) {
    DebugLogA("[Assert]FUNCTION : %s , Null Pointer : pnMinList", kDrawToneCurve);
    return log.Abort(E_POINTER);
  }

  if (!m_bToneCurveAllocated) {
    // Each array goes before its successor is made, as a fresh start.
    m_pToneCurvePoints.reset();
    m_pToneCurveUpperPoints.reset();
    m_pToneCurveLowerPoints.reset();
    m_pToneCurvePoints = NewZeroedArray<POINT>(kCurvePoints);
    m_pToneCurveUpperPoints = NewZeroedArray<POINT>(kCurvePoints);
    m_pToneCurveLowerPoints = NewZeroedArray<POINT>(kCurvePoints);
    m_bToneCurveAllocated = 1;
  }
  if (!m_pToneCurvePoints || !m_pToneCurveUpperPoints || !m_pToneCurveLowerPoints) {
    // Back to the not-allocated state, so that the next call tries again.
    m_pToneCurvePoints.reset();
    m_pToneCurveUpperPoints.reset();
    m_pToneCurveLowerPoints.reset();
    m_bToneCurveAllocated = 0;
    return log.Abort(E_POINTER);
  }

  DebugLogW(L"[CGDIDrawHelper][DrawToneCurve][%x]w, h = (%d, %d)",
            static_cast<uint32_t>(reinterpret_cast<uintptr_t>(m_lpTargetBuffer)), m_nWidth,
            m_nHeight);

  memset(m_lpTargetBuffer, 0, static_cast<size_t>(m_nBufferSize));
  const auto g = gdip_ops::GraphicsOnBitmap(m_pBitmap);
  gdip_ops::SetSmoothing(g, gdip_ops::kSmoothingAntiAlias);
  const auto curvePen = gdip_ops::CreatePen(0xFFFFFFFFu);
  const auto upperPen = gdip_ops::CreatePen(0xC8FFFFFFu);
  const auto lowerPen = gdip_ops::CreatePen(0x19000000u);
  const auto bandBrush =
      gdip_ops::CreateSolidBrush(gdip_ops::ArgbFromColorBytes(&m_toneCurveColor));

  const DrawBand band(m_nWidth, m_nHeight);
  for (int32_t i = 0; i < kCurvePoints; ++i) {
    const POINT p = pnPointList[i];
    m_pToneCurvePoints[i] = p;
    m_pToneCurveUpperPoints[i] = POINT{p.x, Moved(p.y, -1)};
    m_pToneCurveLowerPoints[i] = POINT{p.x, Moved(p.y, 1)};
    if (bDrawRange) {
      // The band column hangs from whichever bound is higher on screen and
      // takes its x and its step from that bound's list.
      const POINT m = pnMaxList[i], n = pnMinList[i];
      if (m.y < n.y)
        band.FillRectangle(g, bandBrush, m.x, m.y, BandColumnWidth(pnMaxList, i),
                           int64_t{n.y} - m.y);
      else if (m.y > n.y)
        band.FillRectangle(g, bandBrush, n.x, n.y, BandColumnWidth(pnMinList, i),
                           int64_t{m.y} - n.y);
    }
  }

  band.DrawBeziers(g, curvePen, m_pToneCurvePoints.get(), pnPointList, 0, kCurvePoints);
  band.DrawBeziers(g, upperPen, m_pToneCurveUpperPoints.get(), pnPointList, -1, kCurvePoints);
  band.DrawBeziers(g, lowerPen, m_pToneCurveLowerPoints.get(), pnPointList, 1, kCurvePoints);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE CGDIDrawHelper::SetToneCurveColor(const DWORD* tcColor) {
  if (!tcColor) {
    DebugLogA("[Assert]FUNCTION : %s , Null Pointer : tcColor",
              "CGDIDrawHelper::SetToneCurveColor");
    return E_POINTER;
  }
  memcpy(&m_toneCurveColor, tcColor, sizeof(m_toneCurveColor));
  return S_OK;
}
