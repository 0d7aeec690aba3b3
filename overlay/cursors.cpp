// Cursors of the red-eye, brush and spot-removal tools.
#include <cstring>

#include "debug_log.h"
#include "draw_band.h"
#include "float_to_int.h"
#include "gdi_draw_helper.h"

namespace {

constexpr const char* kDrawRedEye = "CGDIDrawHelper::DrawRedEyeCursor";
constexpr const char* kDrawBrush = "CGDIDrawHelper::DrawBrushCursor";
constexpr const char* kDrawSpotRemoval = "CGDIDrawHelper::DrawSpotRemovalCursor";

// The brush outline's colour from a flag word: the first matching bit wins.
uint32_t BrushPenColor(uint32_t flags) {
  if (flags & 0x20) return 0xFFFFFFFFu;
  if (flags & 0x08) return 0xFF808080u;
  if (flags & 0x10) return 0xFFC0C0C0u;
  return 0xFF000000u;
}

// One primitive of a red-eye side marker: a line (x1, y1)-(x2, y2) or an
// outlined rectangle (x1, y1, x2 = width, y2 = height).
enum class MarkerPen { Grey, Outline, White, Dark };
struct MarkerStroke {
  MarkerPen pen;
  bool rectangle;
  int64_t x1, y1, x2, y2;
};

}  // namespace

HRESULT STDMETHODCALLTYPE CGDIDrawHelper::DrawRedEyeCursor(int32_t x, int32_t y, int32_t w,
                                                           int32_t h) {
  ScopedCallLog log(kDrawRedEye);
  if (!m_lpTargetBuffer) {
    DebugLogA("[Assert]FUNCTION : %s , Null Pointer : m_lpTargetBuffer", kDrawRedEye);
    return log.Abort(E_POINTER);
  }
  memset(m_lpTargetBuffer, 0, static_cast<size_t>(m_nBufferSize));
  const auto g = gdip_ops::GraphicsOnBitmap(m_pBitmap);

  const auto ring = gdip_ops::CreatePen(0x808C6440u);
  gdip_ops::SetPenWidth(ring, 2.0f);
  const auto outline = gdip_ops::CreatePen(0xFF000000u);
  const auto dark = gdip_ops::CreatePen(0xFF6E695Au);
  const auto grey = gdip_ops::CreatePen(0xFFA0A0A0u);
  const auto white = gdip_ops::CreatePen(0xFFFFFFFFu);
  const auto red = gdip_ops::CreateSolidBrush(0xFFFF0000u);
  gdip_ops::SetSmoothing(g, gdip_ops::kSmoothingHighQuality);

  // Integer division truncates toward zero, also for a negative size; the
  // sums are formed in 64 bits and the band keeps them in GDI+'s reach.
  const DrawBand band(m_nWidth, m_nHeight);
  const int64_t cx = int64_t{x} + w / 2;
  const int64_t cy = int64_t{y} + h / 2;

  band.FillRectangle(g, red, cx - 1, cy - 1, 3, 3);
  band.DrawRectangle(g, outline, cx - 1, cy - 7, 2, 5);
  band.DrawRectangle(g, outline, cx - 1, cy + 2, 2, 5);
  band.DrawRectangle(g, outline, cx - 7, cy - 1, 5, 2);
  band.DrawRectangle(g, outline, cx + 2, cy - 1, 5, 2);
  band.DrawLine(g, white, cx, cy - 6, cx, cy - 3);
  band.DrawLine(g, white, cx, cy + 3, cx, cy + 6);
  band.DrawLine(g, white, cx - 6, cy, cx - 3, cy);
  band.DrawLine(g, white, cx + 3, cy, cx + 6, cy);

  // Small ellipses would be covered by their own markers.
  if (w >= 30 && h >= 30) {
    band.DrawEllipse(g, ring, x, y, w, h, true);
    const int64_t r = int64_t{x} + w;
    const int64_t b = int64_t{y} + h;
    using P = MarkerPen;
    // Each side's marker, in drawing order; the rows are the same ten
    // primitives mirrored or turned for each side.
    const MarkerStroke markers[4][10] = {
        {// left
         {P::Grey, false, x + 1, cy - 6, x + 2, cy - 6},
         {P::Grey, false, x + 1, cy + 6, x + 2, cy + 6},
         {P::Grey, false, x + 5, cy, x + 6, cy},
         {P::Outline, true, x, cy - 7, 2, 14},
         {P::Outline, true, x + 2, cy - 1, 4, 2},
         {P::White, false, x + 1, cy - 5, x + 1, cy + 5},
         {P::White, false, x + 2, cy, x + 4, cy},
         {P::Dark, false, x, cy - 8, x + 2, cy - 8},
         {P::Dark, false, x, cy + 8, x + 2, cy + 8},
         {P::Dark, false, x + 7, cy - 1, x + 7, cy + 1}},
        {// right
         {P::Grey, false, r - 2, cy - 6, r - 1, cy - 6},
         {P::Grey, false, r - 2, cy + 6, r - 1, cy + 6},
         {P::Grey, false, r - 6, cy, r - 5, cy},
         {P::Outline, true, r - 2, cy - 7, 2, 14},
         {P::Outline, true, r - 6, cy - 1, 4, 2},
         {P::White, false, r - 1, cy - 5, r - 1, cy + 5},
         {P::White, false, r - 4, cy, r - 2, cy},
         {P::Dark, false, r - 2, cy - 8, r, cy - 8},
         {P::Dark, false, r - 2, cy + 8, r, cy + 8},
         {P::Dark, false, r - 7, cy - 1, r - 7, cy + 1}},
        {// top
         {P::Grey, false, cx - 7, y + 1, cx - 6, y + 1},
         {P::Grey, false, cx + 6, y + 1, cx + 7, y + 1},
         {P::Grey, false, cx, y + 5, cx, y + 6},
         {P::Outline, true, cx - 7, y, 14, 2},
         {P::Outline, true, cx - 1, y + 2, 2, 4},
         {P::White, false, cx - 5, y + 1, cx + 5, y + 1},
         {P::White, false, cx, y + 1, cx, y + 4},
         {P::Dark, false, cx - 8, y, cx - 8, y + 2},
         {P::Dark, false, cx + 8, y, cx + 8, y + 2},
         {P::Dark, false, cx - 1, y + 7, cx + 1, y + 7}},
        {// bottom
         {P::Grey, false, cx - 7, b - 1, cx - 6, b - 1},
         {P::Grey, false, cx + 6, b - 1, cx + 7, b - 1},
         {P::Grey, false, cx, b - 6, cx, b - 5},
         {P::Outline, true, cx - 7, b - 2, 14, 2},
         {P::Outline, true, cx - 1, b - 6, 2, 4},
         {P::White, false, cx - 5, b - 1, cx + 5, b - 1},
         {P::White, false, cx, b - 4, cx, b - 1},
         {P::Dark, false, cx - 8, b - 2, cx - 8, b},
         {P::Dark, false, cx + 8, b - 2, cx + 8, b},
         {P::Dark, false, cx - 1, b - 7, cx + 1, b - 7}},
    };
    for (const auto& side : markers) {
      for (const MarkerStroke& s : side) {
        gdip_ops::GpPen* pen = s.pen == P::Grey      ? grey
                               : s.pen == P::Outline ? outline
                               : s.pen == P::White   ? white
                                                     : dark;
        if (s.rectangle)
          band.DrawRectangle(g, pen, s.x1, s.y1, s.x2, s.y2);
        else
          band.DrawLine(g, pen, s.x1, s.y1, s.x2, s.y2);
      }
    }
  }

  return S_FALSE;
}

HRESULT STDMETHODCALLTYPE CGDIDrawHelper::DrawBrushCursor(
    int32_t x, int32_t y, int32_t size, uint32_t outerFlags, int32_t innerX, int32_t innerY,
    int32_t innerSize, uint32_t innerFlags, const wchar_t* iconPath, int32_t brushType) {
  ScopedCallLog log(kDrawBrush);
  if (!m_lpTargetBuffer) {
    DebugLogA("[Assert]FUNCTION : %s , Null Pointer : m_lpTargetBuffer", kDrawBrush);
    return log.Abort(E_POINTER);
  }
  memset(m_lpTargetBuffer, 0, static_cast<size_t>(m_nBufferSize));
  const auto g = gdip_ops::GraphicsOnBitmap(m_pBitmap);
  gdip_ops::SetSmoothing(g, gdip_ops::kSmoothingAntiAlias);

  if (brushType == 1) {
    m_fnDrawRoundBrush(g, x, y, size, outerFlags, innerX, innerY, innerSize, innerFlags);
  } else if (brushType == 2) {
    m_fnDrawSquareBrush(g, x, y, size, outerFlags);
  } else {
    return log.Abort(E_NOTIMPL);
  }

  // The icon's 16 x 16 square is centred on the outer shape; the offsets are
  // formed in double precision and truncated toward zero.
  // A missing path reads as a file that cannot be read: no icon.
  const auto icon =
      iconPath ? gdip_ops::LoadImageFromFile(iconPath) : gdip_ops::Owned<gdip_ops::GpImage>();
  const int32_t ix = TruncateToInt32(x + size * 0.5 - 7.5);
  const int32_t iy = TruncateToInt32(y + size * 0.5 - 7.5);
  DebugLogW(L" DrawBrush Rect (%d, %d, %d, %d)", ix, iy, 16, 16);
  DrawBand(m_nWidth, m_nHeight).DrawImageRect(g, icon, ix, iy, 16, 16);

  return S_FALSE;
}

HRESULT CGDIDrawHelper::m_fnDrawRoundBrush(gdip_ops::GpGraphics* g, int32_t x, int32_t y,
                                           int32_t size, uint32_t outerFlags, int32_t innerX,
                                           int32_t innerY, int32_t innerSize, uint32_t innerFlags) {
  const auto outer = gdip_ops::CreatePen(BrushPenColor(outerFlags));
  const auto inner = gdip_ops::CreatePen(BrushPenColor(innerFlags));
  gdip_ops::SetPenWidth(outer, 2.0f);
  gdip_ops::SetPenWidth(inner, 2.0f);
  DrawBand(m_nWidth, m_nHeight).DrawEllipse(g, outer, x, y, size, size, true);
  m_fnDrawShadowedEllipse(g, inner, 2.0f, static_cast<float>(innerX), static_cast<float>(innerY),
                          static_cast<float>(innerSize), static_cast<float>(innerSize));
  return S_OK;
}

HRESULT CGDIDrawHelper::m_fnDrawSquareBrush(gdip_ops::GpGraphics* g, int32_t x, int32_t y,
                                            int32_t size, uint32_t outerFlags) {
  const auto outer = gdip_ops::CreatePen(BrushPenColor(outerFlags));
  gdip_ops::SetPenWidth(outer, 2.0f);
  DrawBand(m_nWidth, m_nHeight).DrawRectangle(g, outer, x, y, size, size);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE CGDIDrawHelper::DrawSpotRemovalCursor(int32_t x, int32_t y,
                                                                int32_t radius, int32_t tick) {
  ScopedCallLog log(kDrawSpotRemoval);
  if (!m_lpTargetBuffer) {
    DebugLogA("[Assert]FUNCTION : %s , Null Pointer : m_lpTargetBuffer", kDrawSpotRemoval);
    return log.Abort(E_POINTER);
  }
  memset(m_lpTargetBuffer, 0, static_cast<size_t>(m_nBufferSize));
  const auto g = gdip_ops::GraphicsOnBitmap(m_pBitmap);

  const auto ring = gdip_ops::CreatePen(0xFFCCCCCCu);
  gdip_ops::SetPenWidth(ring, 2.0f);
  const auto white = gdip_ops::CreatePen(0xFFFFFFFFu);
  const auto tickPen = gdip_ops::CreatePen(0xC0C0C0C0u);
  gdip_ops::SetSmoothing(g, gdip_ops::kSmoothingAntiAlias);

  // (x, y) is the corner of the square that holds the circle inset by the
  // tick length, so that each tick straddles the circle's edge.
  // Sums and doubles in 64 bits: a cursor far off the overlay must not wrap
  // into a line across it.
  const int64_t d = 2 * int64_t{radius};
  const int64_t t2 = 2 * int64_t{tick};
  m_fnDrawShadowedEllipse(g, ring, 2.0f, static_cast<float>(int64_t{x} + tick),
                          static_cast<float>(int64_t{y} + tick), static_cast<float>(d),
                          static_cast<float>(d));

  // The ticks and the cross are axis-aligned: crisp edges read better.
  gdip_ops::SetSmoothing(g, gdip_ops::kSmoothingHighSpeed);
  const DrawBand band(m_nWidth, m_nHeight);
  const int64_t cx = int64_t{x} + radius + tick;
  const int64_t cy = int64_t{y} + radius + tick;
  band.DrawLine(g, white, cx, cy - 3, cx, cy + 3);
  band.DrawLine(g, white, cx - 3, cy, cx + 3, cy);
  band.DrawRectangle(g, tickPen, x, cy - 1, t2, 2);
  band.DrawLine(g, white, int64_t{x} + 1, cy, x + t2 - 1, cy);
  band.DrawRectangle(g, tickPen, x + d, cy - 1, t2, 2);
  band.DrawLine(g, white, x + d + 1, cy, x + d + t2 - 1, cy);
  band.DrawRectangle(g, tickPen, cx - 1, y, 2, t2);
  band.DrawLine(g, white, cx, int64_t{y} + 1, cx, y + t2 - 1);
  band.DrawRectangle(g, tickPen, cx - 1, y + d, 2, t2);
  band.DrawLine(g, white, cx, y + d + 1, cx, y + d + t2 - 1);

  return S_FALSE;
}
