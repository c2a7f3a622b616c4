// printf-style formatting for display texts. Sim values can be huge or not
// numbers at all, so the result is sized to fit: nothing is cut off and no
// buffer can overflow.
#pragma once

#include <string>

namespace module {

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// The same text widened for vector (GDI+) text; the format is narrow.
std::wstring wformat(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::wstring widen(const std::string& text);

}  // namespace module
