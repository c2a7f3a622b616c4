#include "draw/cairo/coverage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "draw/cairo/fixed.h"

namespace draw::coverage {
namespace {

// Cairo's miter limit: a mitred join reaches at most this many half widths.
constexpr double kMiterReach = 10;
// Anti-aliasing and rounding spread a shape by less than this, in pixels.
constexpr double kSpread = 2;

uint32_t bits_of(float v) {
    uint32_t u;
    std::memcpy(&u, &v, sizeof u);
    return u;
}

void push_double(std::vector<uint32_t>& w, double v) {
    uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    w.push_back(static_cast<uint32_t>(u));
    w.push_back(static_cast<uint32_t>(u >> 32));
}

uint64_t hash_words(const std::vector<uint32_t>& w) {
    uint64_t h = 0xCBF29CE484222325ull;
    for (uint32_t v : w) h = (h ^ v) * 0x100000001B3ull;
    return h ^ (h >> 29);
}

// Whether cairo rasterises the shape the same wherever it lies on the
// whole-pixel grid: single segments, arcs, ellipses and fills do (their
// geometry stays in fixed point, or their doubles round alike); mitred
// joins and dashes are worked out in absolute doubles and do not.
bool shift_invariant(Kind kind, const Op& op) {
    if (op.dash != 0) return false;
    switch (kind) {
        case Kind::Line:
        case Kind::Arc:
        case Kind::Ellipse:
        case Kind::FillEllipse:
        case Kind::FillPolygon:
        case Kind::FillRect:
        case Kind::FillPath: return true;
        case Kind::Lines: return op.p.size() == 2;
        default: return false;
    }
}

bool has_joins(Kind kind, const Op& op) {
    switch (kind) {
        case Kind::Line:
        case Kind::Arc: return false;
        case Kind::Lines: return op.p.size() > 2;
        default: return true;
    }
}

struct Extent {
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    void add(double x, double y) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
};

// The geometry words, in fixed point relative to (ox, oy), for the kinds
// drawn from their points; `fx`/`fy` hold the fixed coordinates meanwhile.
void add_points(const std::vector<PointF>& p, int32_t ox, int32_t oy, std::vector<uint32_t>& w) {
    for (const PointF& q : p) {
        w.push_back(static_cast<uint32_t>(to_fixed(q.X + 0.5) - ox));
        w.push_back(static_cast<uint32_t>(to_fixed(q.Y + 0.5) - oy));
    }
}

}  // namespace

bool make_key(Kind kind, const Op& op, int width, int height, Key& key) {
    if (kind == Kind::Clear || kind == Kind::Text || width <= 0 || height <= 0) return false;
    const bool boxed = kind == Kind::Ellipse || kind == Kind::FillEllipse || kind == Kind::Arc;
    if (boxed && op.p.size() != 4) return false;
    if (!boxed && kind != Kind::Path && kind != Kind::FillPath && op.p.empty()) return false;

    // Where the geometry lies, in cairo's device space (pixel centres at .5).
    Extent e;
    size_t points = 0;
    if (kind == Kind::Path || kind == Kind::FillPath) {
        for (const Op::Figure& f : op.figures)
            for (const PointF& q : f.p) e.add(q.X + 0.5, q.Y + 0.5), ++points;
    } else {
        for (const PointF& q : op.p) e.add(q.X + 0.5, q.Y + 0.5), ++points;
    }
    if (points == 0 || points > 4096) return false;  // very long paths: not worth keeping
    double pad = kSpread;
    if (kind_strokes(kind)) {
        const double w = op.width > 0 ? op.width : 1.0;
        pad += 0.5 * w * (has_joins(kind, op) ? kMiterReach : 1.0);
    }
    if (!(pad < 1e6)) return false;
    const double bx0 = std::floor(e.x0 - pad), by0 = std::floor(e.y0 - pad);
    const double bx1 = std::ceil(e.x1 + pad), by1 = std::ceil(e.y1 + pad);
    const bool inside = bx0 >= 0 && by0 >= 0 && bx1 <= width && by1 <= height;
    key.box = {static_cast<int>(std::max(bx0, 0.0)), static_cast<int>(std::max(by0, 0.0)),
               static_cast<int>(std::min(bx1, static_cast<double>(width))),
               static_cast<int>(std::min(by1, static_cast<double>(height)))};
    if (key.box.empty()) return false;
    const bool relative = inside && shift_invariant(kind, op);

    std::vector<uint32_t>& w = key.words;
    w.clear();
    w.push_back(static_cast<uint32_t>(kind) | (op.aa ? 0x100u : 0u) | (relative ? 0x200u : 0u));
    w.push_back(static_cast<uint32_t>(op.dash));
    w.push_back(kind_strokes(kind) ? bits_of(op.width) : 0u);
    if (!relative) {
        w.push_back(static_cast<uint32_t>(width));
        w.push_back(static_cast<uint32_t>(height));
    }

    key.ox = key.oy = 0;
    if (boxed) {
        // The unit-circle frame the backend sets: its axes and centre.
        const PointF &tl = op.p[0], &tr = op.p[1], &br = op.p[2], &bl = op.p[3];
        push_double(w, (tr.X - tl.X) / 2.0);
        push_double(w, (tr.Y - tl.Y) / 2.0);
        push_double(w, (bl.X - tl.X) / 2.0);
        push_double(w, (bl.Y - tl.Y) / 2.0);
        double cx = (tl.X + br.X) / 2.0 + 0.5, cy = (tl.Y + br.Y) / 2.0 + 0.5;
        if (relative) {
            key.ox = static_cast<int>(std::floor(cx));
            key.oy = static_cast<int>(std::floor(cy));
            cx -= key.ox;
            cy -= key.oy;
        }
        push_double(w, cx);
        push_double(w, cy);
        if (kind == Kind::Arc) {
            w.push_back(bits_of(op.start));
            w.push_back(bits_of(op.sweep));
        }
    } else {
        if (relative) {
            key.ox = static_cast<int>(std::floor(e.x0));
            key.oy = static_cast<int>(std::floor(e.y0));
        }
        const int32_t fox = key.ox * 256, foy = key.oy * 256;
        if (kind == Kind::Path || kind == Kind::FillPath) {
            for (const Op::Figure& f : op.figures) {
                w.push_back(static_cast<uint32_t>(f.p.size()) | (f.closed ? 0x80000000u : 0u));
                add_points(f.p, fox, foy, w);
            }
        } else {
            w.push_back(static_cast<uint32_t>(op.p.size()));
            add_points(op.p, fox, foy, w);
        }
    }
    key.hash = hash_words(w);
    return true;
}

void fill(uint32_t* d, int n, uint32_t pixel) {
    int i = 0;
#ifdef __SSE2__
    const __m128i p = _mm_set1_epi32(static_cast<int>(pixel));
    for (; i + 4 <= n; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), p);
#endif
    for (; i < n; ++i) d[i] = pixel;
}

namespace {

#ifdef __SSE2__
// blend() on two pixels in 16-bit lanes: x * a rounded as cairo does.
inline __m128i mul_lanes(__m128i x, __m128i a, __m128i bias) {
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, a), bias);
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}
inline __m128i blend_lanes(__m128i s, __m128i a, __m128i d, __m128i bias) {
    const __m128i na = _mm_sub_epi16(_mm_set1_epi16(255), a);
    return _mm_adds_epu16(mul_lanes(s, a, bias), mul_lanes(d, na, bias));
}
#endif

// Blends a stretch of pixels at their coverage; the same bytes as blend().
void blend_run(uint32_t* d, const uint8_t* a, int n, uint32_t pixel, uint32_t bias) {
    int i = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i s = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(pixel)), zero);
    const __m128i b = _mm_set1_epi16(static_cast<short>(bias & 0xFF));
    for (; i + 4 <= n; i += 4) {
        uint32_t a4;
        std::memcpy(&a4, a + i, 4);
        if (a4 == 0) continue;
        // Each pixel's coverage in its four channels' lanes.
        __m128i c = _mm_cvtsi32_si128(static_cast<int>(a4));
        c = _mm_unpacklo_epi8(c, c);   // a0 a0 a1 a1 a2 a2 a3 a3
        c = _mm_unpacklo_epi16(c, c);  // each four times
        const __m128i lo_a = _mm_unpacklo_epi8(c, zero), hi_a = _mm_unpackhi_epi8(c, zero);
        const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i lo = blend_lanes(s, lo_a, _mm_unpacklo_epi8(px, zero), b);
        const __m128i hi = blend_lanes(s, hi_a, _mm_unpackhi_epi8(px, zero), b);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i) {
        const uint32_t c = a[i];
        if (c == 0xFF)
            d[i] = pixel;
        else if (c)
            d[i] = blend(pixel, c, d[i], bias);
    }
}

}  // namespace

void lay(const Entry& e, int ox, int oy, uint32_t pixel, const Raster& r) {
    for (const Run& run : e.runs) {
        const int y = oy + run.y;
        if (y < 0 || y >= r.height) continue;
        int x0 = ox + run.x, x1 = x0 + run.len;
        const int skip = x0 < 0 ? -x0 : 0;
        x0 += skip;
        x1 = std::min(x1, r.width);
        if (x0 >= x1) continue;
        uint32_t* d = r.row(y) + x0;
        if (run.alpha < 0)
            fill(d, x1 - x0, pixel);
        else
            blend_run(d, e.alpha.data() + run.alpha + skip, x1 - x0, pixel, e.bias);
    }
}

namespace {

// A coverage row as runs: wholly covered stretches, and the rest (partly
// covered, with any short gaps) as blended stretches.
void add_row(Entry& e, const uint8_t* a, int x0, int x1, int y, int ox, int oy) {
    int x = x0;
    while (x < x1) {
        if (a[x] == 0) {
            ++x;
            continue;
        }
        int end = x;
        if (a[x] == 0xFF) {
            while (end < x1 && a[end] == 0xFF) ++end;
            e.runs.push_back({x - ox, y - oy, end - x, -1});
        } else {
            // Partly covered up to the next wholly covered pixel or a gap of zeros.
            while (end < x1 && a[end] != 0xFF && !(a[end] == 0 && (end + 1 >= x1 || a[end + 1] == 0))) ++end;
            e.runs.push_back({x - ox, y - oy, end - x, static_cast<int32_t>(e.alpha.size())});
            e.alpha.insert(e.alpha.end(), a + x, a + end);
        }
        x = end;
    }
}

}  // namespace

Entry capture(const Key& key, const std::vector<uint32_t>& before, const Raster& after, const uint8_t* alpha,
              int alpha_stride, uint32_t pixel) {
    Entry out;
    out.key = key.words;
    const PixelBox& b = key.box;
    const int bw = b.x1 - b.x0;
    // The coverage's own box within the key's box.
    int x0 = b.x1, y0 = b.y1, x1 = b.x0, y1 = b.y0;
    bool spans = true, mask = true;
    for (int y = b.y0; y < b.y1; ++y) {
        const uint8_t* a = alpha + static_cast<ptrdiff_t>(y) * alpha_stride;
        const uint32_t* was = before.data() + static_cast<size_t>(y - b.y0) * bw;
        const uint32_t* now = after.row(y);
        for (int x = b.x0; x < b.x1; ++x) {
            const uint32_t c = a[x];
            if (c) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x + 1);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y + 1);
            }
            const uint32_t d = was[x - b.x0];
            if (c == 0xFF) {
                if (now[x] != pixel) spans = mask = false;
            } else if (c == 0) {
                if (now[x] != d) spans = mask = false;
            } else {
                if (now[x] != blend(pixel, c, d, kBiasSpans)) spans = false;
                if (now[x] != blend(pixel, c, d, kBiasMask)) mask = false;
            }
        }
    }
    // Coverage that reaches the box's edge inside the canvas may go on
    // beyond it: the box was too small to hold the shape.
    const bool cut = x0 < x1 && ((x0 == b.x0 && b.x0 > 0) || (y0 == b.y0 && b.y0 > 0) ||
                                 (x1 == b.x1 && b.x1 < after.width) || (y1 == b.y1 && b.y1 < after.height));
    out.bias = cut ? 0 : spans ? kBiasSpans : mask ? kBiasMask : 0;
    if (!out.bias) return out;
    for (int y = y0; y < y1; ++y) add_row(out, alpha + static_cast<ptrdiff_t>(y) * alpha_stride, x0, x1, y, key.ox, key.oy);
    return out;
}

void Cache::flip() {
    cur_ = 1 - cur_;
    gen_[cur_].clear();
    bytes_[cur_] = 0;
    stats.bytes = bytes_[0] + bytes_[1];
    stats.entries = gen_[0].size() + gen_[1].size();
}

Cache::Found Cache::find(const Key& key, const Entry*& entry) {
    entry = nullptr;
    if (++lookups_ >= kEpoch) {
        lookups_ = 0;
        flip();
    }
    for (int g : {cur_, 1 - cur_}) {
        auto it = gen_[g].find(key.hash);
        if (it == gen_[g].end() || it->second.key != key.words) continue;
        if (g != cur_) {
            // Still in use: into the current generation.
            Entry e = std::move(it->second);
            bytes_[g] -= e.bytes();
            gen_[g].erase(it);
            add(key, std::move(e));
            it = gen_[cur_].find(key.hash);
            if (it == gen_[cur_].end()) return Found::First;
        }
        entry = &it->second;
        return entry->bias ? Found::Hit : Found::Refused;
    }
    if (seen_.empty()) seen_.assign(kSeenSlots, 0);
    uint64_t& slot = seen_[key.hash & (kSeenSlots - 1)];
    if (slot == key.hash) return Found::Second;
    slot = key.hash;
    return Found::First;
}

void Cache::add(const Key& key, Entry&& entry) {
    const size_t n = entry.bytes();
    if (n > kBudget / 4) return;  // one shape never crowds out the rest
    if (bytes_[cur_] + n > kBudget / 2) flip();
    auto [it, fresh] = gen_[cur_].try_emplace(key.hash);
    if (!fresh) bytes_[cur_] -= it->second.bytes();
    it->second = std::move(entry);
    bytes_[cur_] += n;
    stats.bytes = bytes_[0] + bytes_[1];
    stats.entries = gen_[0].size() + gen_[1].size();
}

void Cache::clear() {
    for (int g = 0; g < 2; ++g) {
        Map().swap(gen_[g]);
        bytes_[g] = 0;
    }
    std::vector<uint64_t>().swap(seen_);
    lookups_ = 0;
    stats = {};
}

Cache& cache() {
    thread_local Cache c = [] {
        Cache k;
        const char* v = std::getenv("COCKPIT_PLAIN");
        k.options.savings = !(v && *v && *v != '0');
        return k;
    }();
    return c;
}

}  // namespace draw::coverage

namespace draw {

RasterOptions raster_options() { return coverage::cache().options; }
void set_raster_options(const RasterOptions& options) { coverage::cache().options = options; }
RasterStats raster_stats() { return coverage::cache().stats; }
void reset_raster_cache() { coverage::cache().clear(); }

}  // namespace draw
