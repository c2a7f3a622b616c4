// Rasters as PNG on Windows: 8-bit RGB rows, no filter, through zlib.

#include <zlib.h>

#include <cstring>
#include <vector>

#include "draw/canvas.h"

namespace draw {
namespace {

// Appends v with the high byte first, as PNG requires, whatever the machine's byte order: 318
// (0x13E) becomes 00 00 01 3E.
void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

// The length counts the data alone, while the CRC covers type and data; hence start is taken after
// the length is written. type must have at least four characters. With empty data the length is 0
// and the CRC still covers the type.
void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    put32(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

}  // namespace

// The gauges' pictures are opaque, so the alpha channel is left out.
std::vector<uint8_t> encode_png(const uint8_t* data, int width, int height, int stride) {
    std::vector<uint8_t> png;
    // An empty result is how the caller learns of failure, here and when compression fails below.
    if (!raster_valid(data, width, height, stride)) return png;
    std::vector<uint8_t> raw;
    // Each row takes one filter byte and three bytes per pixel: 318 by 379 gives 379 * 955 =
    // 361945 bytes.
    raw.reserve(static_cast<size_t>(height) * (1 + static_cast<size_t>(width) * 3));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        // The stride is in bytes and may exceed width * 4. Widening y first keeps the product from
        // overflowing int.
        const uint8_t* row = data + static_cast<size_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            // Source pixels are stored blue, green, red, alpha; PNG wants red first.
            raw.push_back(row[x * 4 + 2]);
            raw.push_back(row[x * 4 + 1]);
            raw.push_back(row[x * 4 + 0]);
        }
    }
    // size goes in as the buffer's capacity, the worst case for this input, and comes back as the
    // bytes written; without the resize below, IDAT would carry trailing zeros.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> z(size);
    if (compress2(z.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK) return png;
    z.resize(size);

    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    png.assign(kSignature, kSignature + 8);
    std::vector<uint8_t> header;
    put32(header, static_cast<uint32_t>(width));
    put32(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, deflate, no filter, no interlace
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", z);
    chunk(png, "IEND", {});
    return png;
}

}  // namespace draw
