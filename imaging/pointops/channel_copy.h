// Channel row kernels and row copies: one channel of a four-channel 8-bit
// row in and out of a packed run, the three-of-four copies that keep the
// destination's fourth sample, and a plain byte copy with optional
// non-temporal stores. Counts of 0 (or below) touch nothing; a
// three-of-four count that is not a multiple of 4 ignores its last partial
// pixel. A channel is addressed by its byte in the row's first pixel.
#pragma once
#include <cstdint>

#include "frame/build.h"

TZ_IN_EACH_BUILD(
    // dst[4i] = src[i] for i < n.
    void InsertChannelRow_U8_4ch(const uint8_t* src, uint8_t* dst, int32_t n);
    // dst[i] = src[4i] for i < n.
    void ExtractChannelRow_U8_4ch(const uint8_t* src, uint8_t* dst, int32_t n);
    // n counts bytes (four per pixel); bytes 0-2 copied, byte 3 of dst kept.
    void CopyRow32_3of4ch(const uint8_t* src, uint8_t* dst, uint32_t n);
    // n counts 16-bit samples (four per pixel); samples 0-2 copied, 3 kept.
    void CopyRow64_3of4ch(const uint16_t* src, uint16_t* dst, uint32_t n);
    // n bytes forward; the runs must not overlap.
    void CopyRow(const uint8_t* src, uint8_t* dst, uint32_t n, uint32_t streaming);)
