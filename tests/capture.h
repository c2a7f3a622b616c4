// The lines of a recorded FlightGear capture (gzip), for the tests that
// replay one.
#pragma once

#include <string>
#include <vector>

#include <zlib.h>

namespace test {

// Empty when the file cannot be read.
inline std::vector<std::string> capture_lines(const std::string& file) {
    std::vector<std::string> lines;
    gzFile f = gzopen(file.c_str(), "rb");
    if (!f) return lines;
    std::string text;
    char buf[65536];
    int n;
    while ((n = gzread(f, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
    gzclose(f);
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

}  // namespace test
