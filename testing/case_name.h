#pragma once

#include <cctype>
#include <string>

namespace kirt::testing {

// Names the cases of a parameterised test after their "name" field: every character other than
// a letter or digit becomes "_".
struct CaseName {
    template<typename Info> std::string operator()(const Info &info) const
    {
        std::string name = info.param.name;
        for (char &c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        }
        return name;
    }
};

} // namespace kirt::testing
