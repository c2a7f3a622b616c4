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

bool make_text_key(const TextRun& run, int width, int height, Key& key) {
    if (run.count <= 0 || run.count > 1024 || !run.glyphs) return false;
    // Turned runs have their own path; upright ones keep the world matrix.
    static constexpr double kIdentity[6] = {1, 0, 0, 1, 0, 0};
    const double* m = run.gdi ? kIdentity : run.m;
    if (m[1] != 0 || m[2] != 0) return false;
    Extent e;
    bool whole = run.gdi;  // device-context text sits on whole pixels
    for (int i = 0; i < run.count; ++i) {
        const double x = run.glyphs[i].x, y = run.glyphs[i].y;
        e.add(m[0] * x + m[4], m[3] * y + m[5]);
        whole = whole && std::fabs(x) < 1e7 && std::fabs(y) < 1e7 && x == std::floor(x) && y == std::floor(y);
    }
    // Glyphs reach at most about an em beyond their origins.
    const double px = 2 * run.em_x * std::fabs(m[0]) + kSpread, py = 2 * run.em_y * std::fabs(m[3]) + kSpread;
    if (!(px < 1e6 && py < 1e6 && std::fabs(e.x0) < 1e7 && std::fabs(e.y0) < 1e7 && std::fabs(e.x1) < 1e7 &&
          std::fabs(e.y1) < 1e7))
        return false;
    const double bx0 = std::floor(e.x0 - px), by0 = std::floor(e.y0 - py);
    const double bx1 = std::ceil(e.x1 + px), by1 = std::ceil(e.y1 + py);
    const bool inside = bx0 >= 0 && by0 >= 0 && bx1 <= width && by1 <= height;
    key.box = {static_cast<int>(std::max(bx0, 0.0)), static_cast<int>(std::max(by0, 0.0)),
               static_cast<int>(std::min(bx1, static_cast<double>(width))),
               static_cast<int>(std::min(by1, static_cast<double>(height)))};
    if (key.box.empty()) return false;
    // Glyphs on whole pixels land the same wherever the run lies.
    const bool relative = inside && whole;

    std::vector<uint32_t>& w = key.words;
    w.clear();
    w.push_back(0x10000u | (run.gdi ? 1u : 0u) | (run.bold ? 2u : 0u) | (relative ? 4u : 0u));
    push_double(w, run.em_x);
    push_double(w, run.em_y);
    if (!run.gdi)
        for (int i = 0; i < 6; ++i) push_double(w, m[i]);
    if (!relative) {
        w.push_back(static_cast<uint32_t>(width));
        w.push_back(static_cast<uint32_t>(height));
    }
    w.push_back(static_cast<uint32_t>(run.count));
    key.ox = relative ? static_cast<int>(run.glyphs[0].x) : 0;
    key.oy = relative ? static_cast<int>(run.glyphs[0].y) : 0;
    for (int i = 0; i < run.count; ++i) {
        const Glyph& g = run.glyphs[i];
        w.push_back(g.index);
        if (relative) {
            w.push_back(static_cast<uint32_t>(static_cast<int>(g.x) - key.ox));
            w.push_back(static_cast<uint32_t>(static_cast<int>(g.y) - key.oy));
        } else {
            push_double(w, g.x);
            push_double(w, g.y);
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

#ifdef __SSE2__
// Four pixels blended at the four coverage bytes of a4.
inline void blend4(uint32_t* d, uint32_t a4, __m128i s, __m128i b) {
    const __m128i zero = _mm_setzero_si128();
    // Each pixel's coverage in its four channels' lanes.
    __m128i c = _mm_cvtsi32_si128(static_cast<int>(a4));
    c = _mm_unpacklo_epi8(c, c);   // a0 a0 a1 a1 a2 a2 a3 a3
    c = _mm_unpacklo_epi16(c, c);  // each four times
    const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
    const __m128i lo = blend_lanes(s, _mm_unpacklo_epi8(c, zero), _mm_unpacklo_epi8(px, zero), b);
    const __m128i hi = blend_lanes(s, _mm_unpackhi_epi8(c, zero), _mm_unpackhi_epi8(px, zero), b);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(lo, hi));
}
#endif

// Blends a stretch of n pixels at their coverage; the same bytes as
// blend(), which leaves a pixel of coverage 0 as it was and sets one of 255
// to the colour. `room` pixels of the row may be read and written again.
void blend_run(uint32_t* d, const uint8_t* a, int n, int room, uint32_t pixel, uint32_t bias) {
    int i = 0;
#ifdef __SSE2__
    const __m128i s = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(pixel)), _mm_setzero_si128());
    const __m128i b = _mm_set1_epi16(static_cast<short>(bias & 0xFF));
    for (; i + 4 <= n; i += 4) {
        uint32_t a4;
        std::memcpy(&a4, a + i, 4);
        if (a4 != 0) blend4(d + i, a4, s, b);
    }
    if (i < n && i + 4 <= room) {
        // The last few, with coverage 0 beyond them: those pixels stay.
        uint32_t a4 = 0;
        std::memcpy(&a4, a + i, static_cast<size_t>(n - i));
        blend4(d + i, a4, s, b);
        return;
    }
#else
    (void)room;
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
    const uint8_t* alpha = e.alpha();
    for (uint32_t i = 0; i < e.run_count; ++i) {
        const Run run = e.run(i);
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
            blend_run(d, alpha + run.alpha + skip, x1 - x0, r.width - x0, pixel, e.bias);
    }
}

namespace {

// A coverage row as runs: stretches of at least kSolid wholly covered
// pixels, filled, and blended stretches between them, which run on over
// gaps shorter than kGap (blending at coverage 0 changes nothing).
constexpr int kSolid = 8, kGap = 8;

int count_from(const uint8_t* a, int x, int x1, uint8_t v) {
    int n = 0;
    while (x + n < x1 && a[x + n] == v) ++n;
    return n;
}

struct Runs {
    std::vector<Run> runs;
    std::vector<uint8_t> alpha;
};

void add_row(Runs& e, const uint8_t* a, int x0, int x1, int y, int ox, int oy) {
    int x = x0;
    while (x < x1) {
        if (a[x] == 0) {
            ++x;
            continue;
        }
        const int solid = count_from(a, x, x1, 0xFF);
        if (solid >= kSolid) {
            e.runs.push_back({x - ox, y - oy, solid, -1});
            x += solid;
            continue;
        }
        int end = x, last = x;  // last: one past the last covered pixel
        while (end < x1) {
            if (a[end] == 0) {
                const int gap = count_from(a, end, x1, 0);
                if (gap >= kGap || end + gap >= x1) break;
                end += gap;
            } else if (a[end] == 0xFF && count_from(a, end, x1, 0xFF) >= kSolid) {
                break;
            } else {
                last = ++end;
            }
        }
        e.runs.push_back({x - ox, y - oy, last - x, static_cast<int32_t>(e.alpha.size())});
        e.alpha.insert(e.alpha.end(), a + x, a + last);
        x = last;
    }
}

}  // namespace

Entry capture(const Key& key, const std::vector<uint32_t>& before, const Raster& after, const uint8_t* alpha,
              int alpha_stride, uint32_t pixel, bool glyphs) {
    Entry out;
    out.key_len = static_cast<uint32_t>(key.words.size());
    out.data.assign(key.words.begin(), key.words.end());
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
    // Where both roundings give cairo's pixels (they differ for few values),
    // the one cairo uses for such drawing: spans for shapes, masks for glyphs.
    const uint32_t first = glyphs ? kBiasMask : kBiasSpans, second = glyphs ? kBiasSpans : kBiasMask;
    const bool ok_first = glyphs ? mask : spans, ok_second = glyphs ? spans : mask;
    out.bias = cut ? 0 : ok_first ? first : ok_second ? second : 0;
    if (!out.bias) return out;
    Runs r;
    for (int y = y0; y < y1; ++y) add_row(r, alpha + static_cast<ptrdiff_t>(y) * alpha_stride, x0, x1, y, key.ox, key.oy);
    out.run_count = static_cast<uint32_t>(r.runs.size());
    out.data.resize(out.key_len + 4 * r.runs.size() + (r.alpha.size() + 3) / 4);
    int32_t* d = out.data.data() + out.key_len;
    for (const Run& run : r.runs) {
        *d++ = run.x;
        *d++ = run.y;
        *d++ = run.len;
        *d++ = run.alpha;
    }
    if (!r.alpha.empty()) std::memcpy(d, r.alpha.data(), r.alpha.size());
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
        if (it == gen_[g].end() || !it->second.matches(key.words)) continue;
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
