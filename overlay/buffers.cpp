// Overlay buffer, DIB section, GDI+ bitmap and boundary colour image: set-up,
// hand-out, clearing and release.
#include <cstdlib>
#include <cstring>

#include "debug_log.h"
#include "gdi_draw_helper.h"
#include "scoped.h"

namespace {

// The boundary colour image is this much wider than the overlay, so that a
// copy of overlay width can start at any marching phase 0 to 11.
constexpr int32_t kBoundaryExtraPixels = 12;
constexpr int32_t kStripePeriod = 12;
constexpr int32_t kStripeRunBytes = 24;  // 6 pixels

// Byte counts are formed in 64 bits: a product that does not fit a signed
// 32-bit size (or comes from a negative side) is refused instead of wrapping
// into a small allocation that later writes would overrun. The row stride is
// a signed 32-bit number wherever the image goes (GDI+, the primitives), so
// one row must fit as well, even in an image of no rows.
bool ByteCount(int32_t width, int32_t height, int32_t* pnBytes) {
  if (width < 0 || height < 0) return false;
  const int64_t row = int64_t{width} * 4;
  const int64_t n = row * int64_t{height};
  if (row > INT32_MAX || n > INT32_MAX) return false;
  *pnBytes = static_cast<int32_t>(n);
  return true;
}

}  // namespace

void CGDIDrawHelper::m_fnReleaseDIBSection() {
  if (m_hOldBitmap) {
    SelectObject(m_hMemDC, m_hOldBitmap);
    m_hOldBitmap = nullptr;
  }
  if (m_hDIB) {
    DeleteObject(m_hDIB);
    m_hDIB = nullptr;
    m_pBufferTemp = nullptr;
  }
  if (m_hMemDC) {
    DeleteDC(m_hMemDC);
    m_hMemDC = nullptr;
  }
}

HRESULT STDMETHODCALLTYPE CGDIDrawHelper::InitBuffer(int32_t width, int32_t height,
                                                     BYTE bBoundaryImage, BYTE bCreateDIB) {
  ScopedCallLog log("CGDIDrawHelper::InitBuffer");

  if (m_lpTargetBuffer) {
    free(m_lpTargetBuffer);
    m_lpTargetBuffer = nullptr;
    m_nBufferSize = 0;
  }
  if (m_lpBoundaryColorImage) {
    free(m_lpBoundaryColorImage);
    m_lpBoundaryColorImage = nullptr;
    m_nBoundaryImageSize = 0;
  }
  m_fnReleaseDIBSection();
  m_pBufferTemp = nullptr;
  // The bitmap wrapped the buffer just freed.
  m_pBitmap.reset();

  int32_t nBytes = 0;
  if (!ByteCount(width, height, &nBytes)) return log.Abort(E_FAIL);
  // malloc(0) may answer null: a zero-size overlay still gets its (empty) block.
  m_lpTargetBuffer = static_cast<BYTE*>(malloc(nBytes > 0 ? static_cast<size_t>(nBytes) : 1));
  if (!m_lpTargetBuffer) return log.Abort(E_FAIL);
  m_nWidth = width;
  m_nHeight = height;
  m_nBufferSize = nBytes;

  if (bBoundaryImage) {
    int32_t nImageBytes = 0;
    // width + 12 is formed in 64 bits too: a width near INT32_MAX must not wrap.
    const int64_t imageWidth = int64_t{width} + kBoundaryExtraPixels;
    if (imageWidth > INT32_MAX ||
        !ByteCount(static_cast<int32_t>(imageWidth), height, &nImageBytes)) {
      return log.Abort(E_FAIL);
    }
    m_lpBoundaryColorImage =
        static_cast<BYTE*>(malloc(nImageBytes > 0 ? static_cast<size_t>(nImageBytes) : 1));
    if (!m_lpBoundaryColorImage) return log.Abort(E_FAIL);
    m_nBoundaryImageSize = nImageBytes;
  }

  AllocateBuffer(bCreateDIB);
  return S_OK;
}

HRESULT CGDIDrawHelper::AllocateBuffer(BYTE bCreateDIB) {
  ScopedCallLog log("CGDIDrawHelper::AllocateBuffer");
  if (!m_lpTargetBuffer) {
    DebugLogA("[Assert]FUNCTION : %s , Null Pointer : m_lpTargetBuffer",
              "CGDIDrawHelper::AllocateBuffer");
    return log.Abort(E_POINTER);
  }
  memset(m_lpTargetBuffer, 0, static_cast<size_t>(m_nBufferSize));

  if (bCreateDIB) {
    memset(&m_bmi, 0, sizeof(m_bmi));
    m_bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    m_bmi.bmiHeader.biWidth = m_nWidth;
    m_bmi.bmiHeader.biHeight = -m_nHeight;  // top-down rows, as in the overlay
    m_bmi.bmiHeader.biPlanes = 1;
    m_bmi.bmiHeader.biBitCount = 32;
    m_bmi.bmiHeader.biCompression = BI_RGB;
    HDC hScreen = GetDC(nullptr);
    m_hMemDC = CreateCompatibleDC(hScreen);
    void* pBits = nullptr;
    m_hDIB = CreateDIBSection(m_hMemDC, &m_bmi, DIB_RGB_COLORS, &pBits, nullptr, 0);
    m_pBufferTemp = static_cast<BYTE*>(pBits);
    m_hOldBitmap = SelectObject(m_hMemDC, m_hDIB);
    ReleaseDC(nullptr, hScreen);
  }

  m_pBitmap.reset();
  m_pBitmap.reset(gdip_ops::CreateBitmapOver(m_nWidth, m_nHeight, m_nWidth * 4, m_lpTargetBuffer));
  return S_OK;
}

HRESULT STDMETHODCALLTYPE CGDIDrawHelper::GetTargetBuffer(BYTE** ppBuffer, int32_t* pnSize) {
  if (!m_lpTargetBuffer) return E_FAIL;
  if (!ppBuffer || !pnSize) return E_POINTER;
  *ppBuffer = m_lpTargetBuffer;
  *pnSize = m_nBufferSize;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE CGDIDrawHelper::GetBoundaryColorImage(BYTE** ppBuffer, int32_t* pnSize) {
  if (!m_lpBoundaryColorImage) return E_FAIL;
  if (!ppBuffer || !pnSize) return E_POINTER;
  *ppBuffer = m_lpBoundaryColorImage;
  *pnSize = m_nBoundaryImageSize;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE CGDIDrawHelper::ReleaseBuffer() {
  ScopedCallLog log("CGDIDrawHelper::ReleaseBuffer");
  m_fnReleaseDIBSection();
  m_pBitmap.reset();
  if (m_lpTargetBuffer) {
    free(m_lpTargetBuffer);
    m_lpTargetBuffer = nullptr;
  }
  if (m_lpBoundaryColorImage) {
    free(m_lpBoundaryColorImage);
    m_lpBoundaryColorImage = nullptr;
    m_nBoundaryImageSize = 0;
  }
  return S_OK;
}

HRESULT STDMETHODCALLTYPE CGDIDrawHelper::CleanDrawGraph() {
  ScopedCallLog log("CGDIDrawHelper::CleanDrawGraph");
  if (m_lpTargetBuffer) memset(m_lpTargetBuffer, 0, static_cast<size_t>(m_nBufferSize));
  if (m_pBufferTemp) memset(m_pBufferTemp, 0, static_cast<size_t>(m_nBufferSize));
  return S_FALSE;
}

HRESULT STDMETHODCALLTYPE CGDIDrawHelper::SetIrregularLineStyle(BYTE bStripes, const DWORD* color,
                                                                BYTE bInverseMask) {
  if (!color) {
    DebugLogA("[Assert]FUNCTION : %s , Null Pointer : color",
              "CGDIDrawHelper::SetIrregularLineStyle");
    return E_POINTER;
  }
  m_bInverseMask = bInverseMask;
  memcpy(&m_lineColor, color, sizeof(m_lineColor));
  return m_fnCreateBoundaryColorImage(bStripes, color);
}

HRESULT CGDIDrawHelper::m_fnCreateBoundaryColorImage(BYTE bStripes, const DWORD* color) {
  ScopedCallLog log("CGDIDrawHelper::m_fnCreateBoundaryColorImage");
  if (!m_lpBoundaryColorImage) {
    DebugLogA("[Assert]FUNCTION : %s , Null Pointer : m_lpBoundaryColorImage",
              "CGDIDrawHelper::m_fnCreateBoundaryColorImage");
    return log.Abort(E_POINTER);
  }
  const int32_t W = m_nWidth + kBoundaryExtraPixels;
  const int32_t H = m_nHeight;
  const int32_t R = W * 4;
  memset(m_lpBoundaryColorImage, 0, static_cast<size_t>(R) * static_cast<size_t>(H));

  if (bStripes) {
    // One pattern row 12 pixels longer than an image row: row r is the same
    // row read from pixel r mod 12 on, which makes the stripes diagonal.
    const int32_t nPattern = R + 48;
    const auto p_buffer = NewArray<BYTE>(static_cast<size_t>(nPattern));
    if (!p_buffer) {
      DebugLogA("[Assert]FUNCTION : %s , Null Pointer : p_buffer",
                "CGDIDrawHelper::m_fnCreateBoundaryColorImage");
      return log.Abort(E_POINTER);
    }
    for (int32_t i = 0; i < nPattern; ++i) {
      p_buffer[i] = ((i / kStripeRunBytes) % 2 == 0) ? 0xFF : 0x00;
    }
    for (int32_t r = 0; r < H; ++r) {
      memcpy(m_lpBoundaryColorImage + static_cast<size_t>(r) * static_cast<size_t>(R),
             p_buffer.get() + 4 * (r % kStripePeriod), static_cast<size_t>(R));
    }
  } else {
    // Declared in this order, the graphics goes before the bitmap it draws on.
    const gdip_ops::Owned<Gdiplus::Bitmap> pImage(
        gdip_ops::CreateBitmapOver(W, H, R, m_lpBoundaryColorImage));
    const auto g = gdip_ops::GraphicsOnBitmap(pImage);
    const auto brush = gdip_ops::CreateSolidBrush(gdip_ops::ArgbFromColorBytes(color));
    gdip_ops::FillRectangle(g, brush, 0, 0, W, H);
  }
  return S_OK;
}

HRESULT STDMETHODCALLTYPE CGDIDrawHelper::StepBoundaryPhase() {
  m_nBoundaryPhase = (m_nBoundaryPhase + 1 >= kStripePeriod) ? 0 : m_nBoundaryPhase + 1;
  return S_OK;
}
