// Ellipses and the arrow.
#include <cmath>
#include <cstring>

#include "debug_log.h"
#include "draw_band.h"
#include "float_to_int.h"
#include "gdi_draw_helper.h"

namespace {

constexpr const char* kDrawEllipse = "CGDIDrawHelper::DrawEllipse";
constexpr const char* kDrawSpotRemovalEllipse = "CGDIDrawHelper::DrawSpotRemovalEllipse";
constexpr const char* kDrawArrow = "CGDIDrawHelper::DrawArrow";

}  // namespace

HRESULT CGDIDrawHelper::m_fnDrawShadowedEllipse(gdip_ops::GpGraphics* g, gdip_ops::GpPen* pen,
                                                float penWidth, float x, float y, float w,
                                                float h) {
  // The coloured outline sits between two faint dark rings: one on the
  // rectangle itself, one inset by the pen width.
  const auto shadow = gdip_ops::CreatePen(0x30000000u);
  const DrawBand band(m_nWidth, m_nHeight);
  band.DrawEllipse(g, shadow, x, y, w, h, false);
  band.DrawEllipse(g, pen, x + 1.0f, y + 1.0f, w - 2.0f, h - 2.0f, false);
  band.DrawEllipse(g, shadow, x + penWidth, y + penWidth, w - 2.0f * penWidth, h - 2.0f * penWidth,
                   false);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE CGDIDrawHelper::DrawEllipse(int32_t x, int32_t y, int32_t w, int32_t h,
                                                      uint32_t flags, int32_t penWidth) {
  ScopedCallLog log(kDrawEllipse);
  if (!m_lpTargetBuffer) {
    DebugLogA("[Assert]FUNCTION : %s , Null Pointer : m_lpTargetBuffer", kDrawEllipse);
    return log.Abort(E_POINTER);
  }
  memset(m_lpTargetBuffer, 0, static_cast<size_t>(m_nBufferSize));
  const auto g = gdip_ops::GraphicsOnBitmap(m_pBitmap);

  const auto white = gdip_ops::CreatePen(0xD8FFFFFFu);
  const auto grey = gdip_ops::CreatePen(0xFF808080u);
  const auto lightGrey = gdip_ops::CreatePen(0xFFC0C0C0u);
  const auto black = gdip_ops::CreatePen(0xFF000000u);
  // The first matching bit wins; other bits play no part.
  gdip_ops::GpPen* pen = (flags & 0x20)   ? white
                         : (flags & 0x08) ? grey
                         : (flags & 0x10) ? lightGrey
                                          : black;
  const float width = static_cast<float>(penWidth);
  gdip_ops::SetPenWidth(pen, width);
  gdip_ops::SetSmoothing(g, gdip_ops::kSmoothingAntiAlias);
  m_fnDrawShadowedEllipse(g, pen, width, static_cast<float>(x), static_cast<float>(y),
                          static_cast<float>(w), static_cast<float>(h));

  return S_FALSE;
}

HRESULT STDMETHODCALLTYPE CGDIDrawHelper::DrawSpotRemovalEllipse(float x, float y, float w, float h,
                                                                 uint32_t color, int32_t penWidth,
                                                                 BYTE bEllipse, BYTE bCross) {
  ScopedCallLog log(kDrawSpotRemovalEllipse);
  if (!m_lpTargetBuffer) {
    DebugLogA("[Assert]FUNCTION : %s , Null Pointer : m_lpTargetBuffer", kDrawSpotRemovalEllipse);
    return log.Abort(E_POINTER);
  }
  memset(m_lpTargetBuffer, 0, static_cast<size_t>(m_nBufferSize));
  const auto g = gdip_ops::GraphicsOnBitmap(m_pBitmap);

  const auto pen = gdip_ops::CreatePen(color);
  gdip_ops::SetSmoothing(g, gdip_ops::kSmoothingAntiAlias);

  if (bEllipse) {
    // A stroke is centred on its path: move the path in by half the pen
    // (an odd width one pixel further) so that the wide outline stays
    // inside (x, y, w, h). Integer halves truncate toward zero and the
    // remainder keeps the width's sign.
    const float pw = static_cast<float>(penWidth);
    gdip_ops::SetPenWidth(pen, pw);
    const float half = static_cast<float>(penWidth / 2);
    const float odd = static_cast<float>(penWidth % 2);
    m_fnDrawShadowedEllipse(g, pen, pw, (half + x) + odd, (half + y) + odd, ((w - pw) - odd) - 1.0f,
                            ((h - pw) - odd) - 1.0f);
  }
  if (bCross) {
    gdip_ops::SetPenWidth(pen, 1.0f);
    // Single precision, truncated toward zero, then one pixel right and down.
    // A centre that is not a number is nothing to draw; the arm ends are
    // formed in 64 bits so that a centre at the int32 limit stays defined.
    const float fx = w * 0.5f + x, fy = h * 0.5f + y;
    if (std::isfinite(fx) && std::isfinite(fy)) {
      const DrawBand band(m_nWidth, m_nHeight);
      const int64_t cx = int64_t{TruncateToInt32(fx)} + 1;
      const int64_t cy = int64_t{TruncateToInt32(fy)} + 1;
      band.DrawLine(g, pen, cx - 3, cy, cx + 3, cy);
      band.DrawLine(g, pen, cx, cy - 3, cx, cy + 3);
    }
  }

  return S_FALSE;
}

HRESULT STDMETHODCALLTYPE CGDIDrawHelper::DrawArrow(int32_t x, int32_t y, int32_t size,
                                                    uint32_t color) {
  ScopedCallLog log(kDrawArrow);
  if (!m_lpTargetBuffer) {
    DebugLogA("[Assert]FUNCTION : %s , Null Pointer : m_lpTargetBuffer", kDrawArrow);
    return log.Abort(E_POINTER);
  }
  memset(m_lpTargetBuffer, 0, static_cast<size_t>(m_nBufferSize));
  const auto g = gdip_ops::GraphicsOnBitmap(m_pBitmap);

  const auto brush = gdip_ops::CreateSolidBrush(color);
  gdip_ops::SetSmoothing(g, gdip_ops::kSmoothingAntiAlias);
  // An arrowhead pointing up whose base is notched upward by a fifth of its
  // height; 4 x size is formed before the truncating division, all in 64
  // bits so that no corner wraps.
  const int64_t x0 = x, y0 = y, s = size;
  const int64_t points[8] = {x0 + s / 2,       y0,     x0,    y0 + s, x0 + s / 2,
                             y0 + (4 * s) / 5, x0 + s, y0 + s};
  DrawBand(m_nWidth, m_nHeight).FillPolygon4(g, brush, points);

  return S_FALSE;
}
