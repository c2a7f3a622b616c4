// The benches' tables in the README: the machine and date they were taken
// on, and the section between two markers replaced.
#pragma once

#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

namespace bench {

// "MODEL, N hardware threads (YYYY-MM-DD)".
inline std::string machine_and_date() {
    std::ifstream in("/proc/cpuinfo");
    std::string line, model = "unknown processor";
    while (std::getline(in, line))
        if (line.rfind("model name", 0) == 0) {
            model = line.substr(line.find(':') + 2);
            break;
        }
    char date[32];
    const std::time_t now = std::time(nullptr);
    std::strftime(date, sizeof date, "%Y-%m-%d", std::gmtime(&now));
    return model + ", " + std::to_string(std::thread::hardware_concurrency()) + " hardware threads (" + date + ")";
}

// Replaces what lies from `begin` up to `end` in the file with `begin`
// and `body`; throws naming the file when it cannot.
inline void replace_section(const std::string& path, const std::string& begin, const std::string& end,
                            const std::string& body) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error(path + ": cannot read");
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    const size_t a = text.find(begin), b = text.find(end);
    if (a == std::string::npos || b == std::string::npos || b < a)
        throw std::runtime_error(path + ": no table markers " + begin);
    text.replace(a, b - a, begin + body);
    const std::string tmp = path + ".tmp";
    std::ofstream(tmp) << text;
    if (std::rename(tmp.c_str(), path.c_str()) != 0) throw std::runtime_error(path + ": cannot write");
}

}  // namespace bench
