// The module's bitmap resources, identified by number. The pictures are our
// own art, drawn procedurally on first use and kept for the process.
#pragma once

#include <cstdint>
#include <vector>

namespace resources {

struct Bitmap {
    uint32_t id = 0;
    int width = 0, height = 0;
    int depth = 0;                // depth role of the resource: 1, 8 or 24 bit
    std::vector<uint32_t> argb;   // width * height pixels, 0xFFRRGGBB, row-major
};

struct Info {
    uint32_t id;
    int width, height, depth;
    const char* use;
};

// Every bitmap of the module, in id order.
const std::vector<Info>& table();

// The bitmap with this id, or nullptr when the module has none.
const Bitmap* find(uint32_t id);

}  // namespace resources
