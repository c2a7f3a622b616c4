// Private to draw/: the text encodings met at the drawing boundary.
#pragma once

#include <cstdint>
#include <string>

namespace draw::enc {

uint32_t from_cp1252(unsigned char byte);
void append_utf8(std::string& out, uint32_t cp);
// wchar_t text to code points; UTF-16 surrogate pairs are joined, anything
// invalid becomes U+FFFD.
std::u32string from_wide(const wchar_t* text, int length);
std::string to_utf8(const std::u32string& cps);

}  // namespace draw::enc
