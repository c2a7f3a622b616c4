#include "app/web_png.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace web {
namespace {

void put32(std::string& out, uint32_t v) {
    const char b[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
    out.append(b, 4);
}

void chunk(std::string& out, const char type[4], const uint8_t* data, size_t size) {
    put32(out, static_cast<uint32_t>(size));
    const size_t start = out.size();
    out.append(type, 4);
    if (size) out.append(reinterpret_cast<const char*>(data), size);
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(out.data() + start), static_cast<uInt>(size + 4));
    put32(out, static_cast<uint32_t>(crc));
}

}  // namespace

namespace {

// One deflate stream per thread, reset for each picture: a fresh one
// costs a quarter megabyte of allocation every time.
struct Deflater {
    z_stream zs{};
    bool ok = false;
    explicit Deflater(int strategy) { ok = deflateInit2(&zs, 1, Z_DEFLATED, 15, 8, strategy) == Z_OK; }
    ~Deflater() {
        if (ok) deflateEnd(&zs);
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;
};

bool compress_into(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
    thread_local Deflater d(Z_DEFAULT_STRATEGY);
    if (!d.ok || deflateReset(&d.zs) != Z_OK) return false;
    out.resize(deflateBound(&d.zs, static_cast<uLong>(in.size())));
    d.zs.next_in = const_cast<Bytef*>(in.data());
    d.zs.avail_in = static_cast<uInt>(in.size());
    d.zs.next_out = out.data();
    d.zs.avail_out = static_cast<uInt>(out.size());
    if (deflate(&d.zs, Z_FINISH) != Z_STREAM_END) return false;
    out.resize(d.zs.total_out);
    return true;
}

// An RGBA byte quadruple (R, G, B, 255) of an ARGB word, in memory order.
inline uint32_t rgba_bytes(uint32_t px) {
    if constexpr (std::endian::native == std::endian::little)
        return (__builtin_bswap32(px) >> 8) | 0xFF000000u;
    else
        return (px << 8) | 0xFFu;
}

// `bpp` bytes per pixel: 3 (RGB) or 4 (RGBA); `prev`, when given, the
// picture the page has, whose equal pixels go out fully transparent.
std::string encode(const uint8_t* argb, const uint8_t* prev, int width, int height, int stride, int bpp) {
    if (!argb || width <= 0 || height <= 0 || width > 16384 || height > 16384 ||
        static_cast<int64_t>(stride) < static_cast<int64_t>(width) * 4)
        return {};
    const size_t line = static_cast<size_t>(width) * bpp;
    const size_t row = line + 1;
    thread_local std::vector<uint8_t> raw, z, above, cur;
    raw.resize(row * height);
    if (!prev) {
        above.assign(line, 0);
        cur.resize(line);
    }
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = argb + static_cast<size_t>(y) * stride;
        uint8_t* dst = raw.data() + row * y;
        if (prev) {
            // No filter: the changes are scattered shapes among transparent
            // runs, which a difference with the row above or the pixel to
            // the left only spreads; deflate finds the repeats as they are.
            const uint8_t* old = prev + static_cast<size_t>(y) * stride;
            dst[0] = 0;
            for (int x = 0; x < width; ++x) {
                uint32_t px, was;
                std::memcpy(&px, src + 4 * x, sizeof px);
                std::memcpy(&was, old + 4 * x, sizeof was);
                const uint32_t out = px == was ? 0u : rgba_bytes(px);
                std::memcpy(dst + 1 + 4 * static_cast<size_t>(x), &out, sizeof out);
            }
            continue;
        }
        for (int x = 0; x < width; ++x) {
            uint32_t px;
            std::memcpy(&px, src + 4 * x, sizeof px);
            uint8_t* c = &cur[3 * static_cast<size_t>(x)];
            c[0] = static_cast<uint8_t>(px >> 16);
            c[1] = static_cast<uint8_t>(px >> 8);
            c[2] = static_cast<uint8_t>(px);
        }
        // Up filter: a whole gauge is mostly flat areas and vertical edges.
        dst[0] = 2;
        for (size_t i = 0; i < line; ++i) dst[1 + i] = static_cast<uint8_t>(cur[i] - above[i]);
        above.swap(cur);
    }
    if (!compress_into(raw, z)) return {};

    std::string out;
    out.reserve(z.size() + 64);
    out.append("\x89PNG\r\n\x1a\n", 8);
    uint8_t ihdr[13] = {};
    for (int i = 0; i < 4; ++i) {
        ihdr[i] = static_cast<uint8_t>(static_cast<uint32_t>(width) >> (24 - 8 * i));
        ihdr[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(height) >> (24 - 8 * i));
    }
    ihdr[8] = 8;                    // bit depth
    ihdr[9] = bpp == 4 ? 6 : 2;     // colour type: RGBA or RGB
    chunk(out, "IHDR", ihdr, sizeof ihdr);
    chunk(out, "IDAT", z.data(), z.size());
    chunk(out, "IEND", nullptr, 0);
    return out;
}

}  // namespace

std::string encode_png_rgb(const uint8_t* argb, int width, int height, int stride) {
    return encode(argb, nullptr, width, height, stride, 3);
}

std::string encode_png_changes(const uint8_t* argb, const uint8_t* prev, int width, int height, int stride) {
    if (!prev) return {};
    return encode(argb, prev, width, height, stride, 4);
}

namespace {

// The bounds of the differing pixels of `area` of two pictures of `stride`
// bytes per row; false when none differs.
bool bound_changes(const uint8_t* a, const uint8_t* b, size_t stride, const Rect& area, Rect& out) {
    const size_t span = static_cast<size_t>(area.width) * 4;
    auto at = [&](const uint8_t* p, int y) { return p + stride * y + static_cast<size_t>(area.x) * 4; };
    auto same_row = [&](int y) { return std::memcmp(at(a, y), at(b, y), span) == 0; };
    const int end = area.y + area.height;
    int top = area.y;
    while (top < end && same_row(top)) ++top;
    if (top == end) return false;
    int bottom = end - 1;
    while (bottom > top && same_row(bottom)) --bottom;
    // Columns: the outermost differing pixel of any row in between.
    int left = area.width, right = -1;
    for (int y = top; y <= bottom; ++y) {
        const auto* pa = reinterpret_cast<const uint32_t*>(at(a, y));
        const auto* pb = reinterpret_cast<const uint32_t*>(at(b, y));
        int l = 0;
        while (l < left && pa[l] == pb[l]) ++l;
        left = std::min(left, l);
        int r = area.width - 1;
        while (r > right && pa[r] == pb[r]) --r;
        right = std::max(right, r);
    }
    out = {area.x + left, top, right - left + 1, bottom - top + 1};
    return true;
}

// Rectangles in tiles, both ends inclusive.
struct Box {
    int x0, y0, x1, y1;
    int64_t area() const { return int64_t(x1 - x0 + 1) * (y1 - y0 + 1); }
};

Box united(const Box& p, const Box& q) {
    return {std::min(p.x0, q.x0), std::min(p.y0, q.y0), std::max(p.x1, q.x1), std::max(p.y1, q.y1)};
}

// What joining two boxes costs in tiles that hold no change.
int64_t waste(const Box& p, const Box& q) {
    const Box u = united(p, q);
    const int ix = std::min(p.x1, q.x1) - std::max(p.x0, q.x0) + 1;
    const int iy = std::min(p.y1, q.y1) - std::max(p.y0, q.y0) + 1;
    const int64_t both = ix > 0 && iy > 0 ? int64_t(ix) * iy : 0;
    return u.area() - p.area() - q.area() + both;
}

constexpr int kTile = 16;            // pixels a side: the grain at which changes are looked for
constexpr int64_t kJoinWaste = 8;    // tiles of unchanged pixels cheaper to send than another PNG

}  // namespace

std::vector<Rect> changed_rects(const uint8_t* a, const uint8_t* b, int width, int height, size_t max_rects) {
    std::vector<Rect> rects;
    if (width <= 0 || height <= 0 || max_rects == 0) return rects;
    const size_t stride = static_cast<size_t>(width) * 4;
    const int tiles_x = (width + kTile - 1) / kTile, tiles_y = (height + kTile - 1) / kTile;
    // The changed tiles, gathered row by row into the boxes of the groups
    // of tiles that touch (diagonally too).
    std::vector<Box> boxes;
    std::vector<bool> dead;
    std::vector<size_t> open, next_open;
    std::vector<uint8_t> dirty(tiles_x);
    for (int ty = 0; ty < tiles_y; ++ty) {
        std::fill(dirty.begin(), dirty.end(), 0);
        const int y_end = std::min(height, (ty + 1) * kTile);
        for (int y = ty * kTile; y < y_end; ++y) {
            const uint8_t* pa = a + stride * y;
            const uint8_t* pb = b + stride * y;
            if (std::memcmp(pa, pb, stride) == 0) continue;
            for (int tx = 0; tx < tiles_x; ++tx) {
                if (dirty[tx]) continue;
                const size_t from = static_cast<size_t>(tx) * kTile * 4;
                const size_t n = static_cast<size_t>(std::min(kTile, width - tx * kTile)) * 4;
                dirty[tx] = std::memcmp(pa + from, pb + from, n) != 0;
            }
        }
        next_open.clear();
        for (int tx = 0; tx < tiles_x;) {
            if (!dirty[tx]) {
                ++tx;
                continue;
            }
            const int r0 = tx;
            while (tx < tiles_x && dirty[tx]) ++tx;
            const Box run{r0, ty, tx - 1, ty};
            size_t into = boxes.size();
            for (size_t k : open) {
                // A box two runs of the last row extended is listed twice.
                if (dead[k] || k == into || run.x0 > boxes[k].x1 + 1 || run.x1 + 1 < boxes[k].x0) continue;
                if (into == boxes.size()) {
                    into = k;
                } else {
                    boxes[into] = united(boxes[into], boxes[k]);
                    dead[k] = true;
                }
            }
            if (into == boxes.size()) {
                boxes.push_back(run);
                dead.push_back(false);
            } else {
                boxes[into] = united(boxes[into], run);
            }
            next_open.push_back(into);
        }
        open.swap(next_open);
    }
    std::vector<Box> live;
    for (size_t k = 0; k < boxes.size(); ++k)
        if (!dead[k]) live.push_back(boxes[k]);
    // Join boxes that overlap or nearly touch, then the cheapest pairs
    // until few enough are left.
    for (;;) {
        size_t bi = 0, bj = 0;
        int64_t best = -1;
        for (size_t i = 0; i < live.size(); ++i)
            for (size_t j = i + 1; j < live.size(); ++j) {
                const int64_t w = waste(live[i], live[j]);
                if (best < 0 || w < best) best = w, bi = i, bj = j;
            }
        if (best < 0 || (best > kJoinWaste && live.size() <= max_rects)) break;
        live[bi] = united(live[bi], live[bj]);
        live.erase(live.begin() + static_cast<std::ptrdiff_t>(bj));
    }
    for (const Box& t : live) {
        const Rect area{t.x0 * kTile, t.y0 * kTile, std::min(width, (t.x1 + 1) * kTile) - t.x0 * kTile,
                        std::min(height, (t.y1 + 1) * kTile) - t.y0 * kTile};
        Rect r;
        if (bound_changes(a, b, stride, area, r)) rects.push_back(r);
    }
    return rects;
}

}  // namespace web
