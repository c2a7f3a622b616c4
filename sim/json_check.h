// Shared by the scenario readers: errors that name the file, the field and
// the offending value.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "sim/scenario.h"

namespace sim::json_check {

[[noreturn]] inline void fail(const std::string& file, const std::string& field, const std::string& what) {
    throw ScenarioError(file + ": " + field + ": " + what);
}

namespace detail {

constexpr size_t kShown = 60;  // characters of a value shown in a message
constexpr int kShownDepth = 4;

// Writes `v` until `out` holds more than kShown characters: however large or
// deep the value, a message costs no more than its excerpt.
inline void excerpt(const nlohmann::json& v, std::string& out, int depth) {
    if (out.size() > kShown) return;
    if (!v.is_structured()) {
        out += v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).substr(0, kShown + 1);
        return;
    }
    const bool object = v.is_object();
    out += object ? '{' : '[';
    if (depth >= kShownDepth && !v.empty()) {
        out += "...";
    } else {
        bool first = true;
        for (auto it = v.begin(); it != v.end() && out.size() <= kShown; ++it) {
            if (!first) out += ", ";
            first = false;
            if (object) out += nlohmann::json(it.key()).dump() + ": ";
            excerpt(*it, out, depth + 1);
        }
    }
    out += object ? '}' : ']';
}

}  // namespace detail

// A value as it stands in the file, shortened for a message.
inline std::string show(const nlohmann::json& v) {
    std::string s;
    detail::excerpt(v, s, 0);
    if (s.size() > detail::kShown) s = s.substr(0, detail::kShown - 3) + "...";
    return s;
}

}  // namespace sim::json_check
