#pragma once

#include <gtest/gtest.h>

#include <string>

namespace kirt::testing {

// A theme and a language a view is pictured in. Screenshot tests run once per look, named
// "LightGerman", "DarkEnglish" and so on.
struct Look {
    bool dark;
    bool german;
};

inline auto everyLook()
{
    return ::testing::Values(Look {false, true}, Look {true, true}, Look {false, false}, Look {true, false});
}

inline std::string lookName(const ::testing::TestParamInfo<Look> &info)
{
    return std::string(info.param.dark ? "Dark" : "Light") + (info.param.german ? "German" : "English");
}

} // namespace kirt::testing
