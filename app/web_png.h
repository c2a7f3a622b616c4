// Fast PNG encoding of composed gauge pictures for the live page: the
// pictures are opaque, so they go out as 8-bit RGB with the Up filter (the
// changes as RGBA, unfiltered) and light deflate, which costs a fraction
// of a general-purpose encoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace web {

// `argb` is premultiplied ARGB32 (native-endian words), `stride` bytes per
// row. Alpha is dropped: a premultiplied pixel is already that pixel over
// black. Returns an empty string for a bad size.
std::string encode_png_rgb(const uint8_t* argb, int width, int height, int stride);

// The same part of a picture and of the one before it (same stride) as
// RGBA: a pixel that did not change is fully transparent, so the PNG laid
// over the old picture gives the new one and the unchanged runs cost
// almost nothing to compress and send.
std::string encode_png_changes(const uint8_t* argb, const uint8_t* prev, int width, int height, int stride);

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

// A few rectangles that together hold every pixel in which two pictures
// of the same size (ARGB32, stride width * 4) differ, each as small as it can be: far-apart moving parts (a
// tape at each side of a display, a needle) then cost only their own
// pixels. At most `max_rects`; empty when the pictures are equal.
std::vector<Rect> changed_rects(const uint8_t* a, const uint8_t* b, int width, int height, size_t max_rects);

}  // namespace web
