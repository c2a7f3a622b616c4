#include "app/web_png.h"

#include <zlib.h>

#include <algorithm>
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

// `bpp` bytes per pixel: 3 (RGB) or 4 (RGBA); `prev`, when given, the
// picture the page has, whose equal pixels go out fully transparent.
std::string encode(const uint8_t* argb, const uint8_t* prev, int width, int height, int stride, int bpp) {
    if (!argb || width <= 0 || height <= 0 || width > 16384 || height > 16384 ||
        static_cast<int64_t>(stride) < static_cast<int64_t>(width) * 4)
        return {};
    const size_t row = static_cast<size_t>(width) * bpp + 1;
    std::vector<uint8_t> raw(row * height);
    std::vector<uint8_t> above(static_cast<size_t>(width) * bpp, 0), cur(above.size());
    for (int y = 0; y < height; ++y) {
        const auto* src = reinterpret_cast<const uint32_t*>(argb + static_cast<size_t>(y) * stride);
        const auto* old = prev ? reinterpret_cast<const uint32_t*>(prev + static_cast<size_t>(y) * stride) : nullptr;
        for (int x = 0; x < width; ++x) {
            uint32_t px;
            std::memcpy(&px, src + x, sizeof px);
            uint8_t* c = &cur[static_cast<size_t>(bpp) * x];
            if (old) {
                uint32_t was;
                std::memcpy(&was, old + x, sizeof was);
                if (was == px) {
                    std::memset(c, 0, static_cast<size_t>(bpp));
                    continue;
                }
            }
            c[0] = static_cast<uint8_t>(px >> 16);
            c[1] = static_cast<uint8_t>(px >> 8);
            c[2] = static_cast<uint8_t>(px);
            if (bpp == 4) c[3] = 0xFF;
        }
        // Up filter: the gauges are mostly flat areas and vertical edges.
        uint8_t* dst = raw.data() + row * y;
        dst[0] = 2;
        for (size_t i = 0; i < cur.size(); ++i) dst[1 + i] = static_cast<uint8_t>(cur[i] - above[i]);
        above.swap(cur);
    }
    uLongf zsize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> z(zsize);
    z_stream zs{};
    // Changes are mostly runs of transparent pixels, which run-length
    // matching finds at a fraction of the cost.
    if (deflateInit2(&zs, 1, Z_DEFLATED, 15, 8, prev ? Z_RLE : Z_DEFAULT_STRATEGY) != Z_OK) return {};
    zs.next_in = raw.data();
    zs.avail_in = static_cast<uInt>(raw.size());
    zs.next_out = z.data();
    zs.avail_out = static_cast<uInt>(z.size());
    const int rc = deflate(&zs, Z_FINISH);
    zsize = zs.total_out;
    deflateEnd(&zs);
    if (rc != Z_STREAM_END) return {};

    std::string out;
    out.reserve(zsize + 64);
    out.append("\x89PNG\r\n\x1a\n", 8);
    uint8_t ihdr[13] = {};
    for (int i = 0; i < 4; ++i) {
        ihdr[i] = static_cast<uint8_t>(static_cast<uint32_t>(width) >> (24 - 8 * i));
        ihdr[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(height) >> (24 - 8 * i));
    }
    ihdr[8] = 8;                    // bit depth
    ihdr[9] = bpp == 4 ? 6 : 2;     // colour type: RGBA or RGB
    chunk(out, "IHDR", ihdr, sizeof ihdr);
    chunk(out, "IDAT", z.data(), zsize);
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

bool changed_rect(const uint8_t* a, const uint8_t* b, int width, int height, Rect& out) {
    if (width <= 0 || height <= 0) return false;
    const size_t row = static_cast<size_t>(width) * 4;
    auto same_row = [&](int y) { return std::memcmp(a + row * y, b + row * y, row) == 0; };
    int top = 0;
    while (top < height && same_row(top)) ++top;
    if (top == height) return false;
    int bottom = height - 1;
    while (bottom > top && same_row(bottom)) --bottom;
    // Columns: the outermost differing pixel of any row in between.
    int left = width, right = -1;
    for (int y = top; y <= bottom; ++y) {
        const auto* pa = reinterpret_cast<const uint32_t*>(a + row * y);
        const auto* pb = reinterpret_cast<const uint32_t*>(b + row * y);
        int l = 0;
        while (l < left && pa[l] == pb[l]) ++l;
        left = std::min(left, l);
        int r = width - 1;
        while (r > right && pa[r] == pb[r]) --r;
        right = std::max(right, r);
    }
    out = {left, top, right - left + 1, bottom - top + 1};
    return true;
}

}  // namespace web
