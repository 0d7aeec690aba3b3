// CGDIDrawHelper: one overlay buffer and the drawing resources around it,
// exposed to the host as IGDIDrawHelper. The slots are spread over one source
// file per group (buffers, histogram, tone curve, cursors, shapes, boundary,
// saving).
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "IGDIDrawHelper.h"
#include "framework/com_framework.h"
#include "gdiplus_ops.h"

class CGDIDrawHelper : public CUnknown, public IGDIDrawHelper {
 public:
  DECLARE_IUNKNOWN

  // The factory template's creation function. Writes *phr only on failure.
  static CUnknown* CALLBACK CreateInstance(IUnknown* pUnk, HRESULT* phr);

  HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // buffers.cpp
  HRESULT STDMETHODCALLTYPE InitBuffer(int32_t width, int32_t height, BYTE bBoundaryImage,
                                       BYTE bCreateDIB) override;
  HRESULT STDMETHODCALLTYPE GetTargetBuffer(BYTE** ppBuffer, int32_t* pnSize) override;
  HRESULT STDMETHODCALLTYPE GetBoundaryColorImage(BYTE** ppBuffer, int32_t* pnSize) override;
  HRESULT STDMETHODCALLTYPE ReleaseBuffer() override;
  HRESULT STDMETHODCALLTYPE CleanDrawGraph() override;
  HRESULT STDMETHODCALLTYPE SetIrregularLineStyle(BYTE bStripes, const DWORD* color,
                                                  BYTE bInverseMask) override;
  HRESULT STDMETHODCALLTYPE StepBoundaryPhase() override;

  // histogram.cpp
  HRESULT STDMETHODCALLTYPE DrawHistogramGraphRGB(int32_t* pnHistogramR, int32_t* pnHistogramG,
                                                  int32_t* pnHistogramB, int32_t nMaxR,
                                                  int32_t nMaxG, int32_t nMaxB, int32_t nCount,
                                                  int32_t nMaxCount, BYTE bPerChannelMax) override;
  HRESULT STDMETHODCALLTYPE SetHistogramColor(const DWORD* fgColor, const DWORD* bgColor) override;
  HRESULT STDMETHODCALLTYPE BackDoor(int32_t nCode, DWORD* pData) override;

  // tone_curve.cpp
  HRESULT STDMETHODCALLTYPE DrawToneCurve(POINT* pnPointList, POINT* pnMaxList, POINT* pnMinList,
                                          BYTE bDrawRange) override;
  HRESULT STDMETHODCALLTYPE SetToneCurveColor(const DWORD* tcColor) override;

  // cursors.cpp
  HRESULT STDMETHODCALLTYPE DrawRedEyeCursor(int32_t x, int32_t y, int32_t w, int32_t h) override;
  HRESULT STDMETHODCALLTYPE DrawBrushCursor(int32_t x, int32_t y, int32_t size, uint32_t outerFlags,
                                            int32_t innerX, int32_t innerY, int32_t innerSize,
                                            uint32_t innerFlags, const wchar_t* iconPath,
                                            int32_t brushType) override;
  HRESULT STDMETHODCALLTYPE DrawSpotRemovalCursor(int32_t x, int32_t y, int32_t radius,
                                                  int32_t tick) override;

  // shapes.cpp
  HRESULT STDMETHODCALLTYPE DrawEllipse(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t flags,
                                        int32_t penWidth) override;
  HRESULT STDMETHODCALLTYPE DrawSpotRemovalEllipse(float x, float y, float w, float h,
                                                   uint32_t color, int32_t penWidth, BYTE bEllipse,
                                                   BYTE bCross) override;
  HRESULT STDMETHODCALLTYPE DrawArrow(int32_t x, int32_t y, int32_t size, uint32_t color) override;

  // boundary.cpp
  HRESULT STDMETHODCALLTYPE UpdateIrregularLine(const POINT* nMaskPointList,
                                                const BYTE* pMaskControlPointList, int32_t count,
                                                double scale) override;
  HRESULT STDMETHODCALLTYPE ConnectPointsWithLine(const POINT* nMaskPointList,
                                                  int32_t count) override;
  HRESULT STDMETHODCALLTYPE UpdateSelectionMask(void* pUnused, int32_t* nScaledArraySize,
                                                stMaskPara* pMaskPara) override;
  HRESULT STDMETHODCALLTYPE MaskHitTest(int16_t x, int16_t y) override;

  // saving.cpp
  HRESULT STDMETHODCALLTYPE SaveGraphToImage(const wchar_t* pwszFilePath,
                                             const wchar_t* pwszFormat) override;
  HRESULT STDMETHODCALLTYPE SaveBitmapToImage(Gdiplus::Bitmap* pBitmap, const wchar_t* pwszFilePath,
                                              const wchar_t* pwszFormat) override;

 private:
  explicit CGDIDrawHelper(IUnknown* pUnk);
  ~CGDIDrawHelper() override;

  // buffers.cpp
  HRESULT AllocateBuffer(BYTE bCreateDIB);
  HRESULT m_fnCreateBoundaryColorImage(BYTE bStripes, const DWORD* color);
  // Steps 2 to 4 of ReleaseBuffer: the DIB section and its memory DC.
  void m_fnReleaseDIBSection();

  // cursors.cpp
  HRESULT m_fnDrawRoundBrush(gdip_ops::GpGraphics* g, int32_t x, int32_t y, int32_t size,
                             uint32_t outerFlags, int32_t innerX, int32_t innerY, int32_t innerSize,
                             uint32_t innerFlags);
  HRESULT m_fnDrawSquareBrush(gdip_ops::GpGraphics* g, int32_t x, int32_t y, int32_t size,
                              uint32_t outerFlags);

  // shapes.cpp
  HRESULT m_fnDrawShadowedEllipse(gdip_ops::GpGraphics* g, gdip_ops::GpPen* pen, float penWidth,
                                  float x, float y, float w, float h);

  // boundary.cpp: the selection-mask pipeline and its helpers. The pipeline
  // answers S_OK when it painted the boundary or cleared the overlay for a
  // region without intersection, and E_FAIL on every other path: those leave
  // the overlay as it was (no mask object, a region out of range, a missing
  // row table or row, a buffer that cannot be had, no overlay buffer).
  HRESULT m_fnUpdateSelectionMask();
  static stROI m_fnIntersectROI(stROI a, stROI b);
  static bool m_fnRangesOverlap(int32_t a, int32_t aLength, int32_t b, int32_t bLength);
  HRESULT m_fnStretchROIMaskToROIBuffer(const BYTE* source, BYTE* pScaledROIMaskBuffer,
                                        int32_t dstWidth, int32_t dstHeight, int32_t srcWidth,
                                        int32_t srcHeight);
  HRESULT m_fnInverseMask(BYTE* mask, int32_t width, int32_t height);
  HRESULT m_fnProduceDotMapFromMask(BYTE* pMaskBuffer, BYTE* p_binary_alpha_image, int32_t width,
                                    int32_t height);
  HRESULT m_fnBlendBoundaryToImage(const BYTE* pMaskBuffer, int32_t width, int32_t height,
                                   const BYTE* pBoundaryColorImage, BYTE* pTargetBuffer,
                                   int32_t phase);
  HRESULT m_fnDrawControlPointToImage(const POINT* nMaskPointList,
                                      const BYTE* pMaskControlPointList, int32_t count);

  // saving.cpp
  bool m_fnGetEncoderClsid(const wchar_t* pwszFormat, CLSID* pClsid);

  HDC m_hMemDC;
  BITMAPINFO m_bmi;
  HBITMAP m_hDIB;
  HGDIOBJ m_hOldBitmap;
  gdip_ops::Owned<Gdiplus::Bitmap> m_pBitmap;
  BYTE* m_lpTargetBuffer;
  BYTE* m_pBufferTemp;
  int32_t m_nBufferSize;
  int32_t m_nWidth;
  int32_t m_nHeight;
  uint32_t m_dwHistogramChannels;
  BYTE m_bInverseMask;
  BYTE* m_lpBoundaryColorImage;
  int32_t m_nBoundaryImageSize;
  int32_t m_nBoundaryPhase;
  DWORD m_lineColor;       // colour bytes alpha, red, green, blue in memory order
  DWORD m_toneCurveColor;  // the same order
  DWORD m_histogramFgColor;
  DWORD m_histogramBgColor;
  stMaskPara m_stMaskPara;
  BYTE m_bToneCurveAllocated;
  std::unique_ptr<POINT[]> m_pToneCurvePoints;
  std::unique_ptr<POINT[]> m_pToneCurveUpperPoints;
  std::unique_ptr<POINT[]> m_pToneCurveLowerPoints;
  CRITICAL_SECTION m_csMask;

  // Tests look at the fields through this.
  friend struct CGDIDrawHelperInspector;
};
