#pragma once

#include <string>

namespace kirt::testing {

// Names parameterised cases after their name field.
struct CaseName {
    template<typename Info> std::string operator()(const Info &info) const { return info.param.name; }
};

} // namespace kirt::testing
