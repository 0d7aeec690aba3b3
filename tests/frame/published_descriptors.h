// The leaf-2 cache descriptors as the processor maker publishes them, for
// the tests of the cache-size query and of the streaming copies' probe.
#pragma once
#include <cstdint>

namespace tztest {

// The published descriptors of data or unified caches of 128 KB or more,
// largest first, as the processor maker lists them.
struct PublishedDescriptor {
  uint8_t descriptor;
  int32_t kilobytes;
};
inline constexpr PublishedDescriptor kPublished[] = {
    {0xEC, 24576}, {0xEB, 18432}, {0x4D, 16384}, {0xEA, 12288}, {0x4C, 12288}, {0xE4, 8192},
    {0xDE, 8192},  {0x4B, 8192},  {0x47, 8192},  {0x4E, 6144},  {0x4A, 6144},  {0xE3, 4096},
    {0xDD, 4096},  {0xD8, 4096},  {0x49, 4096},  {0x29, 4096},  {0x46, 4096},  {0x48, 3072},
    {0xE2, 2048},  {0xDC, 2048},  {0xD7, 2048},  {0xD2, 2048},  {0x25, 2048},  {0x7D, 2048},
    {0x85, 2048},  {0x45, 2048},  {0xD6, 1024},  {0xD1, 1024},  {0x23, 1024},  {0x87, 1024},
    {0x7C, 1024},  {0x78, 1024},  {0x84, 1024},  {0x44, 1024},  {0xD0, 512},   {0x22, 512},
    {0x7B, 512},   {0x80, 512},   {0x86, 512},   {0x3E, 512},   {0x7F, 512},   {0x83, 512},
    {0x43, 512},   {0x3D, 384},   {0x21, 256},   {0x7A, 256},   {0x82, 256},   {0x3C, 256},
    {0x3F, 256},   {0x42, 256},   {0x3A, 192},   {0x79, 128},   {0x39, 128},   {0x3B, 128},
    {0x41, 128},
};

}  // namespace tztest
