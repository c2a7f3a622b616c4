// The variables the panels publish for the displays: name, owner and the
// storage format agreed between owner and readers.
#pragma once

#include <cstddef>

namespace host {

enum class PubFormat { Int32, UInt32, Double };

struct PublishedInfo {
    const char* name;
    const char* owner;
    PubFormat format;
    const char* meaning;
    double min, max;  // the values the gauges draw something for
};

const PublishedInfo* published_info(const char* name);
const PublishedInfo* published_catalogue(size_t* count);

}  // namespace host
