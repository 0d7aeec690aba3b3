// Selection-mask boundary, mask hit test, irregular line and control points.
// The image work lives in the plain pipeline library; this file wraps it
// with the object's lock, its log and the host's mask object.
#include <cmath>

#include "debug_log.h"
#include "draw_band.h"
#include "gdi_draw_helper.h"
#include "scoped.h"
#include "selection_boundary.h"

namespace {

boundary::Roi ToRoi(const stROI& r) { return {r.nX, r.nY, r.nWidth, r.nHeight, r.nReserved}; }
stROI FromRoi(const boundary::Roi& r) { return {r.nX, r.nY, r.nWidth, r.nHeight, r.nReserved}; }

// The control-point squares: opaque, red 0x00, green 0x2A, blue 0xFF.
constexpr uint32_t kControlPointArgb = 0xFF002AFFu;

}  // namespace

bool CGDIDrawHelper::m_fnRangesOverlap(int32_t a, int32_t aLength, int32_t b, int32_t bLength) {
  return boundary::RangesOverlap(a, aLength, b, bLength);
}

stROI CGDIDrawHelper::m_fnIntersectROI(stROI a, stROI b) {
  return FromRoi(boundary::IntersectRoi(ToRoi(a), ToRoi(b)));
}

HRESULT CGDIDrawHelper::m_fnStretchROIMaskToROIBuffer(const BYTE* source,
                                                      BYTE* pScaledROIMaskBuffer, int32_t dstWidth,
                                                      int32_t dstHeight, int32_t srcWidth,
                                                      int32_t srcHeight) {
  return boundary::StretchRoiMaskToRoiBuffer(&DebugLogA, source, pScaledROIMaskBuffer, dstWidth,
                                             dstHeight, srcWidth, srcHeight);
}

HRESULT CGDIDrawHelper::m_fnInverseMask(BYTE* mask, int32_t width, int32_t height) {
  return boundary::InverseMask(&DebugLogA, mask, width, height);
}

HRESULT CGDIDrawHelper::m_fnProduceDotMapFromMask(BYTE* pMaskBuffer, BYTE* p_binary_alpha_image,
                                                  int32_t width, int32_t height) {
  return boundary::ProduceDotMapFromMask(&DebugLogA, pMaskBuffer, p_binary_alpha_image, width,
                                         height);
}

HRESULT CGDIDrawHelper::m_fnBlendBoundaryToImage(const BYTE* pMaskBuffer, int32_t width,
                                                 int32_t height, const BYTE* pBoundaryColorImage,
                                                 BYTE* pTargetBuffer, int32_t phase) {
  return boundary::BlendBoundaryToImage(&DebugLogA, pMaskBuffer, width, height, pBoundaryColorImage,
                                        pTargetBuffer, phase);
}

HRESULT STDMETHODCALLTYPE CGDIDrawHelper::UpdateSelectionMask(void*, int32_t* nScaledArraySize,
                                                              stMaskPara* pMaskPara) {
  ScopedCallLog log("CGDIDrawHelper::UpdateSelectionMask");
  if (!nScaledArraySize) {
    DebugLogA("[Assert]FUNCTION : %s , Null Pointer : nScaledArraySize",
              "CGDIDrawHelper::UpdateSelectionMask");
    return log.Abort(E_POINTER);
  }
  if (!pMaskPara) {
    DebugLogA("[Assert]FUNCTION : %s , Null Pointer : stMaskPara",
              "CGDIDrawHelper::UpdateSelectionMask");
    return log.Abort(E_POINTER);
  }
  if (*nScaledArraySize != 0) return E_FAIL;
  // The record is copied under the pipeline's lock, so a concurrent update
  // can never change the regions or the row table under a running pipeline
  // (the lock is re-entered by the pipeline itself).
  ScopedLock lock(m_csMask);
  m_stMaskPara.qwReserved = pMaskPara->qwReserved;
  m_stMaskPara.stViewerROI = pMaskPara->stViewerROI;
  m_stMaskPara.stMaskROI = pMaskPara->stMaskROI;
  for (int i = 0; i < 4; ++i) m_stMaskPara.anReserved[i] = pMaskPara->anReserved[i];
  m_stMaskPara.bReserved1 = pMaskPara->bReserved1;
  m_stMaskPara.bReserved2 = pMaskPara->bReserved2;
  __atomic_store_n(&m_stMaskPara.pMaskImage, pMaskPara->pMaskImage, __ATOMIC_RELEASE);
  m_stMaskPara.pdwStrideTable = pMaskPara->pdwStrideTable;
  return m_fnUpdateSelectionMask();
}

HRESULT CGDIDrawHelper::m_fnUpdateSelectionMask() {
  // Every return leaves the lock before the end line is written.
  ScopedCallLog log("CGDIDrawHelper::m_fnUpdateSelectionMask");
  ScopedLock lock(m_csMask);
  const int32_t W = m_nWidth, H = m_nHeight;
  const stROI& V = m_stMaskPara.stViewerROI;
  const stROI I = m_fnIntersectROI(m_stMaskPara.stMaskROI, V);

  if (I.nX == 0 && I.nY == 0 && I.nWidth == 0 && I.nHeight == 0) {
    if (m_lpTargetBuffer && m_nBufferSize > 0) memset(m_lpTargetBuffer, 0, m_nBufferSize);
    DebugLogA("Don't draw mask since there is no ROI intersected !");
    return S_OK;
  }
  IMaskImage* mask = m_stMaskPara.pMaskImage;
  if (!mask) return log.Abort(E_FAIL);
  const int32_t maskWidth = mask->lpVtbl->GetMaskWidth(mask);
  const int32_t maskHeight = mask->lpVtbl->GetMaskHeight(mask);
  // A negative region size counts as out of range, as a region past the
  // mask's edge does; the sums are formed in 64 bits.
  if (boundary::RoiOutsideMask(ToRoi(I), maskWidth, maskHeight) || V.nWidth < 0 || V.nHeight < 0 ||
      m_stMaskPara.stMaskROI.nWidth < 0 || m_stMaskPara.stMaskROI.nHeight < 0) {
    DebugLogA("[ERR] roiIntersection out of range !");
    return E_FAIL;
  }
  const auto* rows = reinterpret_cast<const uint8_t* const*>(m_stMaskPara.pdwStrideTable);
  // A table that lacks one of the rows to copy is as good as no table: the
  // check comes before anything is copied.
  if (!rows || !boundary::IntersectedRowsPresent(rows, ToRoi(I))) {
    DebugLogA("[ERR] pdwStrideTable is NULL !");
    return E_FAIL;
  }

  // The scaling addresses the viewer buffer with 32-bit offsets, so a byte
  // count beyond int32 is a buffer that cannot be had.
  const size_t viewerBytes = static_cast<size_t>(V.nWidth) * static_cast<size_t>(V.nHeight);
  const auto pViewerROIMaskBuffer = boundary::ViewerBufferFits(V.nWidth, V.nHeight)
                                        ? NewArray<BYTE>(viewerBytes ? viewerBytes : 1)
                                        : nullptr;
  if (!pViewerROIMaskBuffer) {
    DebugLogA("[ERR] pViewerROIMaskBuffer is NULL !");
    return E_FAIL;
  }
  memset(pViewerROIMaskBuffer.get(), 0, viewerBytes);
  boundary::CopyIntersectedRows(rows, ToRoi(I), ToRoi(V), pViewerROIMaskBuffer.get());

  const boundary::PaintOutcome outcome = boundary::PaintBoundaryFromViewer(
      &DebugLogA, pViewerROIMaskBuffer.get(), V.nWidth, V.nHeight, W, H, m_bInverseMask != 0,
      m_lpTargetBuffer, m_nBufferSize, m_lpBoundaryColorImage, m_nBoundaryPhase);
  switch (outcome) {
    case boundary::PaintOutcome::NoScaledBuffer:
      DebugLogA("[ERR] pScaledROIMaskBuffer is NULL !");
      return E_FAIL;
    case boundary::PaintOutcome::NoWorkBuffer:
      // The scaling's work buffer has no line of its own: the run just ends.
      return E_FAIL;
    case boundary::PaintOutcome::NoBinaryBuffer:
      DebugLogA("[ERR] p_binary_alpha_image is NULL !");
      return E_FAIL;
    case boundary::PaintOutcome::NoTarget:
      DebugLogA("[ERR] something is NULL !");
      return E_FAIL;
    case boundary::PaintOutcome::Painted:
      break;
  }
  return S_OK;
}

HRESULT STDMETHODCALLTYPE CGDIDrawHelper::MaskHitTest(int16_t x, int16_t y) {
  ScopedCallLog log("CGDIDrawHelper::MaskHitTest");
  // One read of the mask object, whatever an update on another thread does.
  IMaskImage* mask = __atomic_load_n(&m_stMaskPara.pMaskImage, __ATOMIC_ACQUIRE);
  if (!mask) return log.Abort(E_FAIL);
  void* data = nullptr;
  int32_t width = 0, height = 0;
  mask->lpVtbl->LockMask(mask, &data, &width, &height);
  uint8_t** rows = mask->m_ppRows;
  const int32_t bytesPerPixel = mask->lpVtbl->GetBytesPerPixel(mask);
  HRESULT hr = E_FAIL;
  // Signed comparisons; a mask without size or rows selects nothing. Pixels
  // of 0 bytes all read byte 0 of their row, a read inside the row; only a
  // negative count would reach before it.
  if (width >= 1 && height >= 1 && bytesPerPixel >= 0 && rows && x >= 0 && x < width && y >= 0 &&
      y < height) {
    const uint8_t* row = rows[y];
    if (row && row[static_cast<ptrdiff_t>(x) * bytesPerPixel] != 0) hr = S_OK;
  }
  mask->lpVtbl->UnlockMask(mask);
  return hr;
}

HRESULT STDMETHODCALLTYPE CGDIDrawHelper::UpdateIrregularLine(const POINT* nMaskPointList,
                                                              const BYTE* pMaskControlPointList,
                                                              int32_t count, double scale) {
  static constexpr const char* kName = "CGDIDrawHelper::UpdateIrregularLine";
  ScopedCallLog log(kName);
  if (!m_lpTargetBuffer) {
    DebugLogA("[Assert]FUNCTION : %s , Null Pointer : m_lpTargetBuffer", kName);
    return log.Abort(E_POINTER);
  }
  if (!nMaskPointList) {
    DebugLogA("[Assert]FUNCTION : %s , Null Pointer : nMaskPointList", kName);
    return log.Abort(E_POINTER);
  }
  const int32_t W = m_nWidth, H = m_nHeight;
  if (m_nBufferSize > 0) memset(m_lpTargetBuffer, 0, m_nBufferSize);
  const int64_t area = (W > 0 && H > 0) ? int64_t{W} * H : 0;
  const auto pMaskBuffer = NewArray<BYTE>(area ? static_cast<size_t>(area) : 1);
  if (!pMaskBuffer) {
    DebugLogA("[Assert]FUNCTION : %s , Null Pointer : pMaskBuffer", kName);
    return log.Abort(E_POINTER);
  }
  memset(pMaskBuffer.get(), 0, static_cast<size_t>(area));
  for (int32_t i = 0; i < count; ++i) {
    const LONG px = nMaskPointList[i].x, py = nMaskPointList[i].y;
    if (px < 0 || px >= W || py < 0 || py >= H) continue;
    // Inside the overlay the index always lies below W x H (formed in 64
    // bits, it cannot wrap).
    const int64_t index = int64_t{W} * py + px;
    if (index < area) {
      pMaskBuffer[index] = 255;
    } else {
      DebugLogA(" Array Index overflow : index/size = %d/%d", static_cast<int>(index),
                static_cast<int>(area));
    }
  }
  m_fnBlendBoundaryToImage(pMaskBuffer.get(), W, H, m_lpBoundaryColorImage, m_lpTargetBuffer,
                           m_nBoundaryPhase);
  m_fnDrawControlPointToImage(nMaskPointList, pMaskControlPointList, count);
  if (scale > 1.0) {
    const auto g = gdip_ops::GraphicsOnBitmap(m_pBitmap);
    gdip_ops::SetSmoothing(g, gdip_ops::kSmoothingAntiAlias);
    const auto pen = gdip_ops::CreatePen(gdip_ops::ArgbFromColorBytes(&m_lineColor));
    LONG prevX = -1, prevY = -1;
    for (int32_t i = 0; i < count; ++i) {
      const LONG px = nMaskPointList[i].x, py = nMaskPointList[i].y;
      if (prevX >= 0 && prevY >= 0) {
        // Differences in 64 bits: coordinates far apart must not wrap into a
        // short distance and join across the whole overlay.
        const double dx = static_cast<double>(int64_t{px} - prevX);
        const double dy = static_cast<double>(int64_t{py} - prevY);
        const double d = std::sqrt(dx * dx + dy * dy);
        if (d < 16.0) {
          DrawBand(W, H).DrawLine(g, pen, px, py, prevX, prevY);
        } else {
          DebugLogA("[%f] x, y, prevX, prevY = %d, %d, %d, %d", d, static_cast<int>(px),
                    static_cast<int>(py), static_cast<int>(prevX), static_cast<int>(prevY));
        }
      }
      prevX = px;
      prevY = py;
    }
  }
  return S_OK;
}

HRESULT STDMETHODCALLTYPE CGDIDrawHelper::ConnectPointsWithLine(const POINT* nMaskPointList,
                                                                int32_t count) {
  static constexpr const char* kName = "CGDIDrawHelper::ConnectPointsWithLine";
  if (count < 1) return E_FAIL;
  if (!m_pBitmap) {
    DebugLogA("[Assert]FUNCTION : %s , Null Pointer : m_pBitmap", kName);
    return E_POINTER;
  }
  if (!nMaskPointList) {
    DebugLogA("[Assert]FUNCTION : %s , Null Pointer : nMaskPointList", kName);
    return E_POINTER;
  }
  const auto pPoints = NewArray<POINT>(static_cast<size_t>(count));
  if (!pPoints) {
    DebugLogA("[Assert]FUNCTION : %s , Null Pointer : pPoints", kName);
    return E_POINTER;
  }
  for (int32_t i = 0; i < count; ++i) pPoints[i] = nMaskPointList[i];
  const auto g = gdip_ops::GraphicsOnBitmap(m_pBitmap);
  gdip_ops::SetSmoothing(g, gdip_ops::kSmoothingAntiAlias);
  const auto pen = gdip_ops::CreatePen(gdip_ops::ArgbFromColorBytes(&m_lineColor));
  DrawBand(m_nWidth, m_nHeight).DrawLines(g, pen, pPoints.get(), count);
  return S_OK;
}

HRESULT CGDIDrawHelper::m_fnDrawControlPointToImage(const POINT* nMaskPointList,
                                                    const BYTE* pMaskControlPointList,
                                                    int32_t count) {
  static constexpr const char* kName = "CGDIDrawHelper::m_fnDrawControlPointToImage";
  ScopedCallLog log(kName);
  if (!m_lpTargetBuffer) {
    DebugLogA("[Assert]FUNCTION : %s , Null Pointer : m_lpTargetBuffer", kName);
    return log.Abort(E_POINTER);
  }
  if (!m_pBitmap) {
    DebugLogA("[Assert]FUNCTION : %s , Null Pointer : m_pBitmap", kName);
    return log.Abort(E_POINTER);
  }
  if (!nMaskPointList) {
    DebugLogA("[Assert]FUNCTION : %s , Null Pointer : nMaskPointList", kName);
    return log.Abort(E_POINTER);
  }
  if (!pMaskControlPointList) {
    DebugLogA(" Don't draw any control points since pMaskControlPointList is NULL !");
    return log.Abort(E_FAIL);
  }
  const auto g = gdip_ops::GraphicsOnBitmap(m_pBitmap);
  gdip_ops::SetSmoothing(g, gdip_ops::kSmoothingAntiAlias);
  const auto pen = gdip_ops::CreatePen(kControlPointArgb);
  const DrawBand band(m_nWidth, m_nHeight);
  for (int32_t i = 0; i < count; ++i)
    if (pMaskControlPointList[i])
      band.DrawRectangle(g, pen, int64_t{nMaskPointList[i].x} - 2, int64_t{nMaskPointList[i].y} - 2,
                         4, 4);
  return S_OK;
}
