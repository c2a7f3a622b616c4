/*
 * Converts strings between UTF-8 and Windows-1252, repairs malformed UTF-8 and measures how far
 * two strings differ. One decoder serves both to_cp1252 and valid_utf8, so they agree on what is
 * malformed and move on by one byte after it. The functions keep no state between calls.
 */
#include "sim/text.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "draw/text.h"

namespace sim {
namespace {

// The next code point of `s` from `i` (advanced past it); malformed or
// overlong sequences give 0xFFFD and skip one byte.
uint32_t next_code_point(std::string_view s, size_t& i) {
    // The caller must keep `i` below s.size(), since the first byte is read unchecked.
    const auto b = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    const uint8_t c = b(i);
    // The lead byte's high bits give the length: 0xC3 >> 5 is 6, so two bytes. A stray
    // continuation byte gives 0.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
        ++i;
        return 0xFFFD;
    }
    // The shifted mask strips the length bits: for 0xC3 0xA9 it leaves 3, and the loop makes (3 <<
    // 6) | 0x29 = 0xE9.
    uint32_t cp = len == 1 ? c : c & (0x7F >> len);
    for (size_t k = 1; k < len; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // The smallest code point each length may carry; 0xC0 0x80 decodes to 0, below 0x80, and is
    // refused as overlong.
    static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += len;
    return cp;
}

}  // namespace

std::string to_cp1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const uint32_t cp = next_code_point(utf8, i);
        // In these ranges the byte equals the code point; only 0x80 to 0x9F needs the search
        // below.
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out += static_cast<char>(cp);
            continue;
        }
        char byte = '?';
        for (unsigned b = 0x80; b <= 0x9F; ++b)
            if (draw::enc::from_cp1252(static_cast<unsigned char>(b)) == cp) byte = static_cast<char>(b);
        out += byte;
    }
    return out;
}

std::string from_cp1252(std::string_view cp1252) {
    std::string out;
    out.reserve(cp1252.size());
    for (char c : cp1252) draw::enc::append_utf8(out, draw::enc::from_cp1252(static_cast<unsigned char>(c)));
    return out;
}

std::string valid_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        const size_t from = i;
        // Malformed input gives U+FFFD for one byte; a well-formed U+FFFD is three.
        if (next_code_point(bytes, i) == 0xFFFD && i - from == 1)
            out += "\xEF\xBF\xBD";
        else
            out.append(bytes.substr(from, i - from));
    }
    return out;
}

size_t edit_distance(std::string_view a, std::string_view b) {
    // One row of the usual table is enough: row[j] is the distance from the part of `a` read so
    // far to the first j bytes of `b`.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            // Saved before it is overwritten, because the next column needs it as its diagonal.
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

}  // namespace sim
