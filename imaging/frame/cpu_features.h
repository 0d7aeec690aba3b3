// Processor feature probes, the time-stamp counter and the floating-point
// control state of the calling thread (SSE's MXCSR and the x87 control and
// status words). Every cpuid goes through CpuidQuery; nothing in the library
// derives its dispatch from these.
#pragma once
#include <cstdint>

// Filled by GetCpuFeatures; bits are those of cpuid leaf 1 unless noted.
struct CpuFeatures {
  int32_t family;           // eax bits 8-11
  int32_t stepping;         // eax bits 0-3
  int32_t model;            // eax bits 4-7
  int32_t type;             // eax bits 12-13
  int32_t featureWord;      // edx
  int32_t leaf2Eax;         // leaf 2
  int32_t leaf2Edx;         // leaf 2
  int32_t mmx;              // edx bit 23
  int32_t reserved;         // never written
  int32_t sse;              // edx bit 25
  int32_t sse2;             // edx bit 26
  int32_t hyperThreading;   // as HasHyperThreading
  int32_t sse3;             // ecx bit 0
  int32_t longMode;         // as HasLongMode
  int32_t ssse3;            // ecx bit 9
  int32_t coresPerPackage;  // as CoresPerPackage
  int32_t sse41;            // ecx bit 19
  int32_t sse42;            // ecx bit 20
  int32_t extendedFamily;   // eax bits 20-27
  int32_t extendedModel;    // eax bits 16-19
  int32_t movbe;            // ecx bit 22
  int32_t avx;              // ecx bit 28 (the processor's bit only)
  int32_t osxsave;          // ecx bit 27
};

// One cpuid bit each: 1 or 0.
uint32_t HasTsc();
uint32_t HasMmx();
uint32_t HasSse();
uint32_t HasSse2();
uint32_t HasSse3();
uint32_t HasSsse3();
uint32_t HasSse41();
uint32_t HasSse42();
uint32_t HasMovbe();
// Leaf 1 edx bit 28 with more than one logical processor (ebx bits 16-23).
uint32_t HasHyperThreading();
// Leaf 0x80000001 edx bit 29, when the extended leaves reach it.
uint32_t HasLongMode();
// OSXSAVE and AVX, and the operating system saving SSE and AVX state (xgetbv).
uint32_t HasAvx();
// Leaf 4 eax bits 26-31 plus 1, or 1 without leaf 4.
uint32_t CoresPerPackage();
// Fills every field but `reserved`; returns eax of leaf 2.
uint32_t GetCpuFeatures(CpuFeatures* out);

uint64_t ReadTimeStampCounter();

// MXCSR. Every load is limited to the bits the processor's MXCSR mask
// allows, so no value can raise a general-protection fault.
uint32_t GetMxcsr();
void LoadMxcsr(uint32_t value);
uint32_t ResetMxcsr();  // returns the previous value, loads 0x1F80
uint32_t SetMxcsrMasked(uint32_t value, uint32_t mask);
uint32_t SetMxcsrRounding(uint32_t bits);  // 0, 0x2000, 0x4000 or 0x6000
uint32_t HasDenormalsAreZero();

// x87 control and status words (16-bit, returned widened).
uint32_t GetX87Control();
uint32_t GetX87Status();
uint32_t ClearX87Status();  // the status as it was, then the flags cleared
void LoadX87Control(uint32_t value);
uint32_t SetX87ControlMasked(uint32_t value, uint32_t mask);
void SetX87ControlIfChanged(uint32_t value, uint32_t mask);

// The portable layout: exceptions inexact 0x1, underflow 0x2, overflow 0x4,
// zero divide 0x8, invalid 0x10, denormal 0x80000; rounding 0x300 (nearest,
// down, up, toward zero); precision 0x30000 (64, 53, 24 bits); infinity
// control 0x40000.
uint32_t X87ControlPortable(uint32_t value, uint32_t mask);
uint32_t X87StatusPortable();
uint32_t X87ClearStatusPortable();

uint32_t IsNaN64(double value);
uint32_t IsFinite64(double value);

// Test seam for xgetbv (null restores the instruction); returns the previous.
using XgetbvHook = uint64_t (*)(uint32_t xcr);
XgetbvHook SetXgetbvHookForTesting(XgetbvHook hook);
