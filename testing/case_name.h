#pragma once

#include <cctype>
#include <string>

namespace kirt::testing {

// Names parameterised cases after their name field; every character other than a letter or a
// digit becomes "_", so that a name may be written as plain words.
struct CaseName {
    template<typename Info>
    std::string operator()(const Info &info) const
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
