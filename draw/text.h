// The text encodings met at the drawing boundary; draw/ and the stand-in
// host's text conversions share them. Not for gauge code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace draw::enc {

uint32_t from_cp1252(unsigned char byte);
void append_utf8(std::string& out, uint32_t cp);
// wchar_t text to code points, one by one to fn; UTF-16 surrogate pairs
// are joined, anything invalid becomes U+FFFD.
template <class Fn>
void each_wide(const wchar_t* text, int length, Fn&& fn) {
    if (!text || length <= 0) return;
    for (int i = 0; i < length; ++i) {
        // Through uint32_t so a signed 32-bit wchar_t cannot go negative.
        uint32_t c = static_cast<uint32_t>(text[i]);
        if constexpr (sizeof(wchar_t) == 2) c &= 0xFFFF;
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length) {
            uint32_t d = static_cast<uint32_t>(text[i + 1]);
            if constexpr (sizeof(wchar_t) == 2) d &= 0xFFFF;
            if (d >= 0xDC00 && d <= 0xDFFF) {
                fn(0x10000 + ((c - 0xD800) << 10) + (d - 0xDC00));
                ++i;
                continue;
            }
        }
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        fn(c);
    }
}
std::u32string from_wide(const wchar_t* text, int length);
std::string to_utf8(std::u32string_view cps);

}  // namespace draw::enc
