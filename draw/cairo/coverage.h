// Private to the Cairo backend: the coverage cache. A shape's anti-aliased
// coverage is kept by its geometry (in cairo's 24.8 fixed point, relative
// to a whole-pixel origin where cairo's result moves with the shape) and
// laid again with the blend cairo's compositor uses, which costs a few
// loads and blends where cairo would build, stroke and scan-convert it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "draw/backend.h"
#include "draw/cairo/device.h"
#include "draw/raster.h"

namespace draw::coverage {

// Entries (coverage and keys) hold at most this much, over two generations.
// A generation ends when it is full or after kEpoch lookups; entries of the
// one before that are not used again during the next are dropped with it.
constexpr size_t kBudget = size_t{4} << 20;
constexpr uint32_t kEpoch = uint32_t{1} << 16;
// Shapes seen once are remembered by hash alone, for the last few thousand
// shapes drawn: a shape is kept when drawn again soon, so geometry that
// moves every frame costs no capture.
constexpr size_t kSeenSlots = size_t{1} << 12;

struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // half-open
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

struct Key {
    std::vector<uint32_t> words;
    uint64_t hash = 0;
    int ox = 0, oy = 0;  // whole-pixel origin of the geometry (0, 0 when absolute)
    PixelBox box;        // device pixels the shape may touch, within the canvas
};

// The shapes' key: kind, pen and geometry. Shapes that cairo does not
// rasterise the same at every whole-pixel shift (strokes with mitred joins,
// dashes) and shapes reaching the canvas edge are keyed at their absolute
// position on a canvas of that size. False for what is not cached.
bool make_key(Kind kind, const Op& op, int width, int height, Key& key);
// The same for an upright text run: font, glyphs and their places (relative
// for runs on whole pixels, as device-context text is). False for turned runs.
bool make_text_key(const TextRun& run, int width, int height, Key& key);

// Cairo's two blends of an opaque colour at coverage a over an opaque
// pixel: its span compositor rounds with 0x7f, pixman's mask compositor
// (glyphs, some boxes) with 0x80.
inline uint32_t mul2(uint32_t x, uint32_t a, uint32_t bias2) {
    const uint32_t t = (x & 0xFF00FF) * a + bias2;
    return ((t + ((t >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
}
inline uint32_t add2(uint32_t a, uint32_t b) {
    uint32_t t = a + b;
    t |= 0x1000100 - ((t >> 8) & 0xFF00FF);
    return t & 0xFF00FF;
}
inline uint32_t blend(uint32_t src, uint32_t a, uint32_t dst, uint32_t bias2) {
    const uint32_t na = 255 - a;
    return add2(mul2(src, a, bias2), mul2(dst, na, bias2)) |
           (add2(mul2(src >> 8, a, bias2), mul2(dst >> 8, na, bias2)) << 8);
}
constexpr uint32_t kBiasSpans = 0x7F007F;
constexpr uint32_t kBiasMask = 0x800080;

// A row's stretch of pixels: wholly covered (filled with the colour) or
// partly (blended, one coverage byte a pixel).
struct Run {
    int32_t x, y;   // relative to the origin
    int32_t len;
    int32_t alpha;  // offset of its coverage bytes; -1 when wholly covered
};

// An entry in one block, so a hit reads one allocation: the key's words,
// then each run's four words, then the coverage bytes.
struct Entry {
    std::vector<int32_t> data;
    uint32_t key_len = 0, run_count = 0;
    uint32_t bias = 0;  // kBiasSpans or kBiasMask; 0: refused, cairo draws it

    bool matches(const std::vector<uint32_t>& words) const {
        return words.size() == key_len && std::memcmp(data.data(), words.data(), key_len * 4) == 0;
    }
    Run run(uint32_t i) const {
        const int32_t* r = data.data() + key_len + 4 * i;
        return {r[0], r[1], r[2], r[3]};
    }
    const uint8_t* alpha() const {
        return reinterpret_cast<const uint8_t*>(data.data() + key_len + 4 * run_count);
    }
    size_t bytes() const { return data.size() * 4 + sizeof(Entry) + 64; }
};

struct Raster {
    uint8_t* data;
    int width, height, stride;
    uint32_t* row(int y) const { return reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride); }
};

// n pixels set to `pixel`.
void fill(uint32_t* d, int n, uint32_t pixel);

// Lays the entry's coverage in colour `pixel` (0xFFRRGGBB) with its origin at (ox, oy).
void lay(const Entry& e, int ox, int oy, uint32_t pixel, const Raster& r);

// Takes the entry from cairo's drawing: `before` is the canvas's box before
// cairo drew, `after` the canvas now, `alpha` a scratch of the canvas's size
// holding the shape's coverage alone. Finds the blend that reproduces
// cairo's pixels over the box, or refuses the entry when neither does;
// `glyphs` for text runs.
Entry capture(const Key& key, const std::vector<uint32_t>& before, const Raster& after, const uint8_t* alpha,
              int alpha_stride, uint32_t pixel, bool glyphs);

class Cache {
public:
    enum class Found { Hit, Refused, Second, First };
    Found find(const Key& key, const Entry*& entry);
    void add(const Key& key, Entry&& entry);
    void clear();

    RasterOptions options;
    RasterStats stats;

private:
    void flip();  // a new generation; the oldest goes
    using Map = std::unordered_map<uint64_t, Entry>;
    Map gen_[2];  // the current generation and the one before
    size_t bytes_[2] = {0, 0};
    int cur_ = 0;
    uint32_t lookups_ = 0;
    std::vector<uint64_t> seen_;
};

// This thread's cache.
Cache& cache();

}  // namespace draw::coverage
