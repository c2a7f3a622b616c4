// Writes every module bitmap as a 24-bit BMP file and a resource script that
// lists them by number, for the Windows build of the module:
//   write_bitmaps OUT_DIR   ->   OUT_DIR/<id>.bmp, OUT_DIR/bitmaps.rc
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "resources/resources.h"

namespace {

// Low byte first whatever the host's byte order, as BMP requires; bits above the sixteenth are
// dropped.
void put16(std::string& s, uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& s, uint32_t v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

// Bottom-up rows of BGR, each padded to four bytes.
std::string bmp(const resources::Bitmap& b) {
    // Rounds the row up to a multiple of four: 10 pixels take 30 bytes and become 32, while 20
    // pixels take 60 and stay 60.
    const uint32_t row = (static_cast<uint32_t>(b.width) * 3 + 3) & ~3u;
    const uint32_t pixels = row * static_cast<uint32_t>(b.height);
    std::string s;
    s += "BM";
    // Headers are 14 + 40 = 54 bytes, so a 10 x 10 picture gives 54 + 320 = 374. The 54 two fields
    // on is the offset of the pixels and must match.
    put32(s, 54 + pixels);
    put32(s, 0);
    put32(s, 54);
    put32(s, 40);
    put32(s, static_cast<uint32_t>(b.width));
    // A positive height declares the rows bottom-up, which is why the loop below starts at the
    // last row.
    put32(s, static_cast<uint32_t>(b.height));
    put16(s, 1);
    // Fixed at 24 bits; the bitmap's own depth is not consulted.
    put16(s, 24);
    put32(s, 0);
    put32(s, pixels);
    put32(s, 2835);
    put32(s, 2835);
    put32(s, 0);
    put32(s, 0);
    for (int y = b.height - 1; y >= 0; --y) {
        std::string line;
        for (int x = 0; x < b.width; ++x) {
            const uint32_t c = b.argb[static_cast<size_t>(y) * b.width + x];
            line += static_cast<char>(c & 0xFF);
            line += static_cast<char>((c >> 8) & 0xFF);
            line += static_cast<char>((c >> 16) & 0xFF);
        }
        // Zero padding up to the row size computed above; the line is never longer than that, so
        // no pixel is cut.
        line.resize(row, '\0');
        s += line;
    }
    return s;
}

bool write(const std::string& path, const std::string& data) {
    // Binary mode keeps Windows from expanding 0x0A bytes in the pixels. The directory must
    // already exist, since opening a file does not create it.
    std::ofstream f(path, std::ios::binary);
    f << data;
    return static_cast<bool>(f);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_bitmaps OUT_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::string rc = "// Made by write_bitmaps: the module's bitmaps by number.\n";
    for (const resources::Info& info : resources::table()) {
        const resources::Bitmap* b = resources::find(info.id);
        // table() and find() read the same rows, so a listed id has a bitmap.
        if (!b) continue;
        const std::string name = std::to_string(info.id) + ".bmp";
        if (!write(dir + "/" + name, bmp(*b))) {
            std::fprintf(stderr, "cannot write %s/%s\n", dir.c_str(), name.c_str());
            return 1;
        }
        // The name goes in without the directory, as in 21 BITMAP "21.bmp", so the script refers
        // to files beside itself.
        rc += std::to_string(info.id) + " BITMAP \"" + name + "\"\n";
    }
    // Written last: if a bitmap fails, the program has already returned 1 and leaves the script
    // untouched.
    if (!write(dir + "/bitmaps.rc", rc)) {
        std::fprintf(stderr, "cannot write %s/bitmaps.rc\n", dir.c_str());
        return 1;
    }
    return 0;
}
