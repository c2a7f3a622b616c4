// The named contract: every sim-variable name stands for a catalogue id whose
// raw unit matches what the name says, every catalogue id has a name, and
// every key name is a key the stand-in knows, one name per key.
#include "host/ids.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "host/simvars.h"
#include "sim/keys.h"

namespace {

// The length test comes first because s.size() - tail.size() is unsigned and would wrap for a
// string shorter than its tail.
bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(NamedIds, EverySimVariableNameIsOneCatalogueEntry) {
    size_t count = 0;
    host::simvar_catalogue(&count);
    std::set<uint32_t> seen;
    for (const host::NamedId& n : host::SIM_VARIABLE_NAMES) {
        const host::SimVarInfo* info = host::simvar_info(n.id);
        ASSERT_NE(info, nullptr) << n.name << " = " << n.id << " is not in the catalogue";
        EXPECT_TRUE(seen.insert(n.id).second) << n.name << ": id " << n.id << " named twice";
    }
    // Each id was found in the catalogue and the set holds it once, so equal counts mean that no
    // catalogue id lacks a name.
    EXPECT_EQ(seen.size(), count) << "catalogue ids without a name";
    // These ids have constants of their own but must stay out of the catalogue.
    for (uint32_t unread : {host::UNREAD_1, host::UNREAD_615, host::UNREAD_858})
        EXPECT_EQ(host::simvar_info(unread), nullptr) << unread;
}

// A unit suffix in a name must be the catalogue's raw unit.
TEST(NamedIds, UnitSuffixesAgreeWithTheCatalogue) {
    // Each suffix has its only underscore at the front, so a name matches at most one row: one
    // ending in _FPM does not also match _M.
    const struct {
        const char* suffix;
        const char* unit;
    } kSuffixes[] = {
        {"_R", "Rankine"},
        {"_PSF", "pounds per square foot"},
        {"_PSI", "psi"},
        {"_DEG", "degrees"},
        {"_RAD", "radians"},
        {"_FT", "feet"},
        {"_M", "metres"},
        {"_MS", "metres per second"},
        {"_FPS", "feet per second"},
        {"_FPM", "feet per minute"},
        {"_KT", "knots"},
        {"_NM", "nautical miles"},
        {"_GAL", "gallon"},
        {"_LB", "pounds"},
        {"_PPH", "pounds per hour"},
        {"_S", "seconds"},
        {"_HPA", "hectopascals"},
        {"_INHG", "inches of mercury"},
        {"_X128", "x 128"},
        {"_X20480", "x 20480"},
        {"_X256", "/ 256"},
    };
    for (const host::NamedId& n : host::SIM_VARIABLE_NAMES) {
        const host::SimVarInfo* info = host::simvar_info(n.id);
        ASSERT_NE(info, nullptr) << n.name;
        const std::string name = n.name;
        for (const auto& s : kSuffixes) {
            if (!ends_with(name, s.suffix)) continue;
            // The unit is searched for, not compared whole, so the catalogue may put more words
            // around it.
            EXPECT_NE(std::string(info->unit).find(s.unit), std::string::npos)
                << name << ": catalogue unit is \"" << info->unit << "\"";
        }
        // Comparing the two answers checks both directions: an _IDENT name must be text, and a
        // text variable must end in _IDENT.
        EXPECT_EQ(ends_with(name, "_IDENT"), info->form == host::Form::Text) << name;
    }
}

TEST(NamedIds, EveryKeyNameIsOneKeyOfTheStandIn) {
    size_t count = 0;
    sim::key_table(&count);
    std::set<uint32_t> seen;
    for (const host::NamedId& n : host::KEY_EVENT_NAMES) {
        // With a start position of 0, rfind can match only at the front, so this is a prefix test.
        EXPECT_EQ(std::string(n.name).rfind("KEY_", 0), 0u) << n.name;
        EXPECT_NE(sim::find_key(n.id), nullptr) << n.name << " = " << n.id;
        EXPECT_TRUE(seen.insert(n.id).second) << n.name << ": key " << n.id << " named twice";
    }
    // The same count as for the variables: distinct ids, all in the key table and as many as its
    // rows, leave no key unnamed.
    EXPECT_EQ(seen.size(), count) << "keys the panels send without a name";
}

}  // namespace

namespace {

// The README's table of sim variables is made from the catalogue; when they
// differ, COCKPIT_UPDATE_README=1 writes the catalogue's table into it.
TEST(NamedIds, TheReadmeTableIsTheCatalogue) {
    std::string table =
        "| Id | Name | Form and unit | Meaning |\n"
        "|---|---|---|---|\n";
    for (const host::NamedId& n : host::SIM_VARIABLE_NAMES) {
        const host::SimVarInfo* info = host::simvar_info(n.id);
        ASSERT_NE(info, nullptr) << n.name;
        std::string unit = info->unit;
        // A bare bar would end the Markdown cell. Stepping on by 2 passes the backslash and the
        // bar just written, or the search would find the same bar without end: in a|b the bar at 1
        // becomes two characters and the search resumes at 3, on the b.
        for (size_t at = 0; (at = unit.find('|', at)) != std::string::npos; at += 2) unit.replace(at, 1, "\\|");
        table += "| " + std::to_string(n.id) + " | `" + n.name + "` | " + unit + " | " + info->meaning + " |\n";
    }
    const std::string path = COCKPIT_SOURCE_DIR "/README.md";
    std::ifstream in(path);
    std::stringstream buf;
    buf << in.rdbuf();
    std::string readme = buf.str();
    // The opening marker includes its newline, so the text between the markers starts right at the
    // table's header row and can be compared byte for byte.
    const std::string begin = "<!-- sim variables: made from the catalogue by tests/ids_test.cpp -->\n";
    const std::string end = "<!-- end of sim variables -->";
    const size_t a = readme.find(begin), b = readme.find(end);
    ASSERT_NE(a, std::string::npos) << "README.md has no sim variable table";
    ASSERT_NE(b, std::string::npos);
    const std::string shown = readme.substr(a + begin.size(), b - a - begin.size());
    if (shown != table && std::getenv("COCKPIT_UPDATE_README")) {
        readme.replace(a + begin.size(), b - a - begin.size(), table);
        std::ofstream(path) << readme;
        // The text cut out above is still the old table, so the comparison below would fail even
        // after the rewrite.
        return;
    }
    EXPECT_EQ(shown, table) << "run COCKPIT_UPDATE_README=1 build/cockpit_tests --gtest_filter=NamedIds.TheReadmeTableIsTheCatalogue";
}

}  // namespace
