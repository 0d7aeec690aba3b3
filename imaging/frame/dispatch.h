// Dispatch of the eight primitives: one seven-slot table of entry pointers
// per primitive, selected by the process-wide DispatchIndex.
#pragma once
#include "frame/build.h"
#include "frame/entries.h"
#include "frame/primitives.h"

// Entry pointer types, one per primitive, taken from the dispatchers.
#define TZ_PRIMITIVE_FN_TYPE_(name) using name##_Fn = decltype(&::name);
TZ_PRIMITIVE_LIST(TZ_PRIMITIVE_FN_TYPE_)
#undef TZ_PRIMITIVE_FN_TYPE_

template <class Fn>
using DispatchTable = Fn[tz::kDispatchSlotCount];

// The tables lie one after another in the order of the primitives.
struct PrimitiveDispatchTableSet {
  DispatchTable<ThresholdGreaterInPlace_U8_Fn> thresholdGreaterInPlace;
  DispatchTable<ThresholdLess_U8_Fn> thresholdLess;
  DispatchTable<Fill_U8_Fn> fill;
  DispatchTable<Resize_U8_Fn> resize;
  DispatchTable<Erode_U8_Fn> erode;
  DispatchTable<ResizeWorkSize_Fn> resizeWorkSize;
  DispatchTable<XorInPlace_U8_Fn> xorInPlace;
  DispatchTable<CopyMasked_U8_4ch_Fn> copyMasked;
};

extern const PrimitiveDispatchTableSet PrimitiveDispatchTables;

// Slot of the build every call runs: 0 (BuildBase) from load to unload.
extern int32_t DispatchIndex;
