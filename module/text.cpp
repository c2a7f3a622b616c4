#include "module/text.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace module {
namespace {

std::string vformat(const char* fmt, va_list args) {
    char small[128];
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (n < 0) return std::string();
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
    std::vector<char> big(static_cast<size_t>(n) + 1);
    std::vsnprintf(big.data(), big.size(), fmt, args);
    return std::string(big.data(), static_cast<size_t>(n));
}

}  // namespace

std::string format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string s = vformat(fmt, args);
    va_end(args);
    return s;
}

std::wstring widen(const std::string& text) {
    // Display texts are ASCII or Windows-1252; each byte is its own code point
    // below 0x80 and in the Latin-1 range above it.
    std::wstring w;
    w.reserve(text.size());
    for (unsigned char c : text) w.push_back(static_cast<wchar_t>(c));
    return w;
}

std::wstring wformat(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string s = vformat(fmt, args);
    va_end(args);
    return widen(s);
}

}  // namespace module
