// Saving the overlay bitmap or a host bitmap through a GDI+ encoder chosen by
// MIME type.
#include <cstdlib>
#include <cstring>

#include "debug_log.h"
#include "gdi_draw_helper.h"

namespace {

constexpr int32_t kSaveQuality = 90;

// Saves the bitmap's image; a failing status is left in the bitmap object.
// The status is a result too: a save GDI+ refused must not pass for one that
// wrote the file.
HRESULT SaveWithEncoder(Gdiplus::Bitmap* pBitmap, const wchar_t* pwszFilePath,
                        const CLSID& encoder) {
  const Gdiplus::Status status = gdip_ops::SaveImageToFile(gdip_ops::NativeImageOf(pBitmap),
                                                           pwszFilePath, &encoder, kSaveQuality);
  if (status != Gdiplus::Ok) {
    gdip_ops::SetLastStatusOf(pBitmap, status);
    return E_FAIL;
  }
  return S_OK;
}

}  // namespace

bool CGDIDrawHelper::m_fnGetEncoderClsid(const wchar_t* pwszFormat, CLSID* pClsid) {
  if (!pwszFormat || !pClsid) return false;
  UINT nCount = 0;
  UINT nSize = 0;
  if (gdip_ops::GetImageEncodersSize(&nCount, &nSize) != Gdiplus::Ok) return false;
  if (nSize == 0) return false;
  auto* pEncoders = static_cast<Gdiplus::ImageCodecInfo*>(malloc(nSize));
  if (!pEncoders) return false;
  if (gdip_ops::GetImageEncoders(nCount, nSize, pEncoders) != Gdiplus::Ok) {
    // The block holds nothing that was written: no record to trust.
    free(pEncoders);
    return false;
  }
  // Only the records that lie wholly inside the block are read, whatever
  // count came with it.
  const UINT nRecords = nSize / sizeof(Gdiplus::ImageCodecInfo);
  if (nCount > nRecords) nCount = nRecords;
  // Exact, case-sensitive match: no aliases, no parameters.
  for (UINT i = 0; i < nCount; ++i) {
    const wchar_t* pwszMime = pEncoders[i].MimeType;
    if (pwszMime && wcscmp(pwszMime, pwszFormat) == 0) {
      *pClsid = pEncoders[i].Clsid;
      free(pEncoders);
      return true;
    }
  }
  free(pEncoders);
  return false;
}

HRESULT STDMETHODCALLTYPE CGDIDrawHelper::SaveGraphToImage(const wchar_t* pwszFilePath,
                                                           const wchar_t* pwszFormat) {
  if (!m_pBitmap) {
    DebugLogA("[Assert]FUNCTION : %s , Null Pointer : m_pBitmap",
              "CGDIDrawHelper::SaveGraphToImage");
    return E_POINTER;
  }
  if (!pwszFilePath) {
    DebugLogA("[Assert]FUNCTION : %s , Null Pointer : pwszFilePath",
              "CGDIDrawHelper::SaveGraphToImage");
    return E_POINTER;
  }
  if (!pwszFormat) {
    DebugLogA("[Assert]FUNCTION : %s , Null Pointer : pwszFormat",
              "CGDIDrawHelper::SaveGraphToImage");
    return E_POINTER;
  }
  CLSID encoder;
  if (!m_fnGetEncoderClsid(pwszFormat, &encoder)) return E_FAIL;
  return SaveWithEncoder(m_pBitmap, pwszFilePath, encoder);
}

HRESULT STDMETHODCALLTYPE CGDIDrawHelper::SaveBitmapToImage(Gdiplus::Bitmap* pBitmap,
                                                            const wchar_t* pwszFilePath,
                                                            const wchar_t* pwszFormat) {
  if (!pBitmap) {
    DebugLogA("[Assert]FUNCTION : %s , Null Pointer : pBitmap",
              "CGDIDrawHelper::SaveBitmapToImage");
    return E_POINTER;
  }
  if (!pwszFilePath) {
    DebugLogA("[Assert]FUNCTION : %s , Null Pointer : pwszFilePath",
              "CGDIDrawHelper::SaveBitmapToImage");
    return E_POINTER;
  }
  if (!pwszFormat) {
    DebugLogA("[Assert]FUNCTION : %s , Null Pointer : pwszFormat",
              "CGDIDrawHelper::SaveBitmapToImage");
    return E_POINTER;
  }
  CLSID encoder;
  if (!m_fnGetEncoderClsid(pwszFormat, &encoder)) return E_FAIL;
  return SaveWithEncoder(pBitmap, pwszFilePath, encoder);
}
