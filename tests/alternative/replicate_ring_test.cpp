// The bookkeeping of the edge-replicating kernels' ring of six, on its own:
// which source row is filtered into which buffer, which buffer is copied
// onto which, in what order, and the buffer order each column pass gets,
// against sequences worked by hand. The template is build-independent; the
// test instantiates it in the baseline build's namespace, as its kernels do.
#define TZ_BUILD 0
#define TZ_BUILD_NS tz_base
#define TZ_BUILD_IS_Base 1
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "resize/alternative/replicate_ring.h"

namespace {

struct Call {
  int32_t step, topAvail, bottomBound, stepOne;
  std::vector<int32_t> base;  // base rows, one per destination row
  int32_t height = -1000;     // the base rows' count unless given
};

// The log of one call: "f<row>><buffer>" a row pass of that source row (its
// offset over the step; the offset itself when the step is 0), "c<from>><to>"
// a copy between buffers, "[...]" the buffers a column pass takes, top first.
std::string Log(const Call& c) {
  float bufs[6][1];
  float* const rows[6] = {bufs[0], bufs[1], bufs[2], bufs[3], bufs[4], bufs[5]};
  const auto index = [&](const float* p) { return std::to_string(p - bufs[0]); };
  std::vector<int32_t> rowOfs;
  for (int32_t b : c.base) rowOfs.push_back(b * c.step);
  const int32_t height = c.height == -1000 ? int32_t(c.base.size()) : c.height;
  std::string log;
  // Pieces are appended one by one: a literal added to a temporary string
  // draws a false overlap warning from g++ 12 at -O3.
  const auto add = [&](std::initializer_list<std::string> pieces) {
    if (!log.empty()) log += ' ';
    for (const std::string& p : pieces) log += p;
  };
  tz_base::replicate::Ring(
      c.step, height, rowOfs.data(), rows, c.topAvail, c.bottomBound, c.stepOne,
      [&](int64_t ofs, float* into) {
        add({"f", std::to_string(c.step == 0 ? ofs : ofs / c.step), ">", index(into)});
      },
      [&](const float* from, float* to) { add({"c", index(from), ">", index(to)}); },
      [&](int32_t, float* const(&at)[6]) {
        std::string o = "[";
        for (int k = 0; k < 6; ++k) o += index(at[k]);
        add({o, "]"});
      });
  return log;
}

struct Golden {
  const char* what;
  Call call;
  const char* log;
};

const Golden kGoldens[] = {
    // The first fill alone (no destination row): rows b0 .. b0 + 2 into
    // buffers 3 .. 5, then b0 - 2 and b0 - 1 into 1 and 2, copies where the
    // source ends; buffer 0 untouched.
    {"one row, none above", {10, 0, 1, 0, {0}, 0}, "f0>3 c3>4 c3>5 c3>1 c3>2"},
    {"two rows, one above", {10, 1, 2, 0, {0}, 0}, "f0>3 f1>4 c4>5 f-1>2 c2>1"},
    {"rows on both sides", {10, 2, 9, 0, {2}, -4}, "f2>3 f3>4 f4>5 f0>1 f1>2"},
    {"any other topAvail is two", {10, -1, 9, 1, {6}, 0}, "f6>3 f7>4 f8>5 f4>1 f5>2"},
    // A first base row in the last row of the source: the rows below it
    // clamp to the last row.
    {"first fill clamped", {10, 2, 9, 0, {8}, 0}, "f8>3 f8>4 f8>5 f6>1 f7>2"},
    // Step-one mode: one row pass per advancing row while the base row is
    // below B - 3, then one copy of the newest row.
    {"step one",
     {1, 0, 6, 1, {0, 0, 1, 2, 3, 4, 5}},
     "f0>3 f1>4 f2>5 c3>1 c3>2 f3>0 [123450] [123450] f4>1 [234501] f5>2 [345012] c2>3 [450123] "
     "c3>4 [501234] "
     "c4>5 [012345]"},
    // General mode with B = 10, advancing one row at a time to 7, 8, 9:
    // the row coming in is the last row 9 every time.
    {"general at the bottom",
     {10, 2, 10, 0, {6, 7, 8, 9}},
     "f6>3 f7>4 f8>5 f4>1 f5>2 f9>0 [123450] f9>1 [234501] f9>2 [345012] f9>3 [450123]"},
    // Jumps of three rows (b + 3, b + 2, b + 1 come in; b - 2 .. b stay)
    // and of nine (all six, b + 3 first, b - 2 last).
    {"jumps",
     {1, 2, 30, 0, {2, 5, 14}},
     "f2>3 f3>4 f4>5 f0>1 f1>2 f5>0 [123450] f8>1 f7>2 f6>3 [450321] f17>4 f16>5 f15>0 f14>3 f13>2 "
     "f12>1 [123054]"},
    // Enlarging by 4: the ring changes only at every fourth row.
    {"enlarging",
     {7, 0, 9, 0, {0, 0, 0, 0, 1, 1, 1, 1}},
     "f0>3 f1>4 f2>5 c3>1 c3>2 f3>0 [123450] [123450] [123450] [123450] f4>1 [234501] [234501] "
     "[234501] "
     "[234501]"},
    // A zero step compares like a negative one: the first row refills all
    // six, every one the row at offset 0.
    {"zero step",
     {0, 2, 9, 0, {0, 0}},
     "f0>3 f0>4 f0>5 f0>1 f0>2 f0>0 f0>1 f0>2 f0>3 f0>4 f0>5 [543210] [543210]"},
    // Offsets near the int32 limit: last + 2 * step would wrap in 32 bits
    // and pass for an advance of two rows.
    {"no wrap",
     {0x40000000, 0, 2, 0, {0, 1}},
     "f0>3 f1>4 c4>5 c3>1 c3>2 f1>0 [123450] f1>1 [234501]"},
    // A base row that goes back brings in nothing.
    {"backwards",
     {5, 2, 12, 0, {3, 5, 4}},
     "f3>3 f4>4 f5>5 f1>1 f2>2 f6>0 [123450] f8>1 f7>2 [345021] [345021]"},
};

TEST(ReplicateRing, FillsAndCopiesInTheirOrder) {
  for (const Golden& g : kGoldens) EXPECT_EQ(Log(g.call), g.log) << g.what;
}

// Rows stored bottom-up (a negative step, offsets decreasing): the same
// rows into the same buffers as top-down.
TEST(ReplicateRing, NegativeStepMirrorsThePositiveOne) {
  for (const Golden& g : kGoldens) {
    if (g.call.step == 0 || g.call.step == 0x40000000) continue;
    Call down = g.call;
    down.step = -g.call.step;
    EXPECT_EQ(Log(down), g.log) << g.what;
  }
}

}  // namespace
