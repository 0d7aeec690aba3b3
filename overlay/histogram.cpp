// Histogram graph, its colours and the channel mask.
#include <algorithm>
#include <cstring>

#include "debug_log.h"
#include "draw_band.h"
#include "gdi_draw_helper.h"

namespace {

constexpr const char* kDrawHistogram = "CGDIDrawHelper::DrawHistogramGraphRGB";

constexpr uint32_t kChannelRed = 0x1;
constexpr uint32_t kChannelGreen = 0x2;
constexpr uint32_t kChannelBlue = 0x4;
constexpr uint32_t kChannelEnvelope = 0x100;

// Every bar ends on this row; a bin at its divisor reaches row 0.
constexpr int32_t kGraphHeight = 100;

// The bar's top row. A count times 100 overflows 32 bits above 21,474,836,
// so the product and the quotient are formed in 64 bits; within the 32-bit
// range this is exactly the truncating 32-bit formula. The result is then
// clamped to one row beyond the DIB on either side: the graphics clips there
// anyway, so the drawn pixels are the same, while coordinates near the int32
// limits make rasterisers take seconds per line or wrap in their own float
// to integer conversions.
int32_t BarTop(int32_t value, int32_t divisor, int32_t dibHeight) {
  const int64_t top = kGraphHeight - (int64_t{value} * kGraphHeight) / divisor;
  const int64_t lowest = int64_t{std::max(dibHeight, kGraphHeight)} + 1;
  return ClampToBand(top, -1, static_cast<int32_t>(lowest));
}

}  // namespace

HRESULT STDMETHODCALLTYPE CGDIDrawHelper::DrawHistogramGraphRGB(
    int32_t* pnHistogramR, int32_t* pnHistogramG, int32_t* pnHistogramB, int32_t nMaxR,
    int32_t nMaxG, int32_t nMaxB, int32_t nCount, int32_t nMaxCount, BYTE bPerChannelMax) {
  ScopedCallLog log(kDrawHistogram);
  if (!pnHistogramR) {
    DebugLogA("[Assert]FUNCTION : %s , Null Pointer : pnHistogramR", kDrawHistogram);
    return log.Abort(E_POINTER);
  }
  if (!pnHistogramG) {
    DebugLogA("[Assert]FUNCTION : %s , Null Pointer : pnHistogramG", kDrawHistogram);
    return log.Abort(E_POINTER);
  }
  if (!pnHistogramB) {
    DebugLogA("[Assert]FUNCTION : %s , Null Pointer : pnHistogramB", kDrawHistogram);
    return log.Abort(E_POINTER);
  }
  if (!m_lpTargetBuffer) {
    DebugLogA("[Assert]FUNCTION : %s , Null Pointer : m_lpTargetBuffer", kDrawHistogram);
    return log.Abort(E_POINTER);
  }
  if (!m_pBufferTemp) {
    DebugLogA("[Assert]FUNCTION : %s , Null Pointer : m_pBufferTemp", kDrawHistogram);
    return log.Abort(E_POINTER);
  }

  memset(m_pBufferTemp, 0, static_cast<size_t>(m_nBufferSize));
  const auto g = gdip_ops::GraphicsOnDC(m_hMemDC);
  DebugLogW(L"[CGDIDrawHelper][DrawHistogramGraphRGB][%x]w, h = (%d, %d)",
            static_cast<uint32_t>(reinterpret_cast<uintptr_t>(m_lpTargetBuffer)), m_nWidth,
            m_nHeight);

  // The order of this table is the order in which one bin's bars are drawn.
  struct Bar {
    uint32_t mask;  // every bit of it must be enabled
    uint32_t argb;
    gdip_ops::Owned<gdip_ops::GpPen> pen;
  };
  Bar bars[8] = {
      {kChannelRed, 0xCCFF0000u, {}},
      {kChannelGreen, 0xCC00FF00u, {}},
      {kChannelBlue, 0xCC0000FFu, {}},
      {kChannelRed | kChannelGreen, 0xB2FFFF00u, {}},
      {kChannelRed | kChannelBlue, 0xB2FF00FFu, {}},
      {kChannelGreen | kChannelBlue, 0xB200FFFFu, {}},
      {kChannelRed | kChannelGreen | kChannelBlue, 0xFFAAAAAAu, {}},
      {kChannelEnvelope, gdip_ops::ArgbFromColorBytes(&m_histogramFgColor), {}},
  };
  for (Bar& bar : bars) bar.pen = gdip_ops::CreatePen(bar.argb);
  const auto background =
      gdip_ops::CreateSolidBrush(gdip_ops::ArgbFromColorBytes(&m_histogramBgColor));

  const uint32_t channels = m_dwHistogramChannels;
  if (m_histogramFgColor != 0) {
    const uint32_t fg = gdip_ops::ArgbFromColorBytes(&m_histogramFgColor);
    for (int c = 0; c < 3; ++c)
      if (channels & bars[c].mask) gdip_ops::SetPenColor(bars[c].pen, fg);
  }

  if (channels & kChannelRed)
    DebugLogA("[CGDIDrawHelper][DrawHistogramGraphRGB][R]nMaxR:%d", nMaxR);
  if (channels & kChannelGreen)
    DebugLogA("[CGDIDrawHelper][DrawHistogramGraphRGB][G]nMaxG:%d", nMaxG);
  if (channels & kChannelBlue)
    DebugLogA("[CGDIDrawHelper][DrawHistogramGraphRGB][B]nMaxB:%d", nMaxB);
  DebugLogA("[CGDIDrawHelper][DrawHistogramGraphRGB]nMaxCount:%d", nMaxCount);

  if (!bPerChannelMax) nMaxR = nMaxG = nMaxB = nMaxCount;

  gdip_ops::FillRectangle(g, background, 0, 0, m_nWidth, m_nHeight);

  // A zero divisor of any channel suppresses every bar, enabled or not.
  if (nMaxR != 0 && nMaxG != 0 && nMaxB != 0 && nMaxCount != 0) {
    for (int32_t i = 0; i < nCount; ++i) {
      const int32_t r = pnHistogramR[i], gr = pnHistogramG[i], b = pnHistogramB[i];
      // Overlaps and the envelope are always scaled by the common maximum.
      const int32_t value[8] = {r,
                                gr,
                                b,
                                std::min(r, gr),
                                std::min(r, b),
                                std::min(gr, b),
                                std::min({r, gr, b}),
                                std::max({r, gr, b})};
      const int32_t divisor[8] = {nMaxR,     nMaxG,     nMaxB,     nMaxCount,
                                  nMaxCount, nMaxCount, nMaxCount, nMaxCount};
      for (int k = 0; k < 8; ++k) {
        if ((channels & bars[k].mask) != bars[k].mask) continue;
        const int32_t top = BarTop(value[k], divisor[k], m_nHeight);
        gdip_ops::DrawLine(g, bars[k].pen, i, top, i, kGraphHeight);
      }
    }
  }

  // The DIB is drawn through a device context; the overlay takes its bytes.
  memcpy(m_lpTargetBuffer, m_pBufferTemp, static_cast<size_t>(m_nBufferSize));

  return S_FALSE;
}

HRESULT STDMETHODCALLTYPE CGDIDrawHelper::SetHistogramColor(const DWORD* fgColor,
                                                            const DWORD* bgColor) {
  if (!bgColor) {
    DebugLogA("[Assert]FUNCTION : %s , Null Pointer : bgColor",
              "CGDIDrawHelper::SetHistogramColor");
    return E_POINTER;
  }
  if (!fgColor) {
    DebugLogA("[Assert]FUNCTION : %s , Null Pointer : fgColor",
              "CGDIDrawHelper::SetHistogramColor");
    return E_POINTER;
  }
  // The bytes are kept in the host's order; drawing turns them into ARGB.
  memcpy(&m_histogramFgColor, fgColor, sizeof(m_histogramFgColor));
  memcpy(&m_histogramBgColor, bgColor, sizeof(m_histogramBgColor));
  return S_OK;
}

HRESULT STDMETHODCALLTYPE CGDIDrawHelper::BackDoor(int32_t nCode, DWORD* pData) {
  ScopedCallLog log("CGDIDrawHelper::BackDoor");
  // Code 1 sets the histogram channel mask; no other code exists.
  if (nCode != 1) return log.Abort(E_NOTIMPL);
  if (!pData) {
    DebugLogA("[Assert]FUNCTION : %s , Null Pointer : pData", "CGDIDrawHelper::BackDoor");
    return log.Abort(E_POINTER);
  }
  m_dwHistogramChannels = *pData;
  return S_OK;
}
