/*
 * Starts from the one situation in which the question is asked and shows that each departure from
 * it keeps the banner away.
 */
#include "functions/update_mails.h"

#include "testing/case_name.h"

#include <gtest/gtest.h>

using kirt::testing::CaseName;
using namespace Qt::StringLiterals;

namespace kirt {
namespace {

struct AskCase {
    const char *name;
    // Empty means undecided; false is a refusal and therefore a choice already made.
    std::optional<bool> choice;
    bool guest;
    std::optional<QString> readFor;
    bool onboarding;
    std::optional<QString> current;
    bool ask;
};

class UpdateMailsQuestion : public ::testing::TestWithParam<AskCase> { };

TEST_P(UpdateMailsQuestion, AsksOnlyAnUndecidedSignedInUser)
{
    const auto &c = GetParam();
    EXPECT_EQ(shouldAskForUpdateMails(c.choice, c.guest, c.readFor, c.onboarding, c.current), c.ask);
}

// "ReadForAnotherUser" is the moment after a switch of users, when the empty choice says nothing
// about "u1". In "SignedOut" both ids are empty and thus equal, so only the check for a current
// user gives false.
INSTANTIATE_TEST_SUITE_P(UpdateMails, UpdateMailsQuestion,
    ::testing::Values(AskCase {"Undecided", std::nullopt, false, u"u1"_s, false, u"u1"_s, true},
        AskCase {"ChoseYes", true, false, u"u1"_s, false, u"u1"_s, false},
        AskCase {"ChoseNo", false, false, u"u1"_s, false, u"u1"_s, false},
        AskCase {"Guest", std::nullopt, true, u"u1"_s, false, u"u1"_s, false},
        AskCase {"DuringOnboarding", std::nullopt, false, u"u1"_s, true, u"u1"_s, false},
        AskCase {"ReadForAnotherUser", std::nullopt, false, u"u0"_s, false, u"u1"_s, false},
        AskCase {"NotReadYet", std::nullopt, false, std::nullopt, false, u"u1"_s, false},
        AskCase {"SignedOut", std::nullopt, false, std::nullopt, false, std::nullopt, false}),
    CaseName());

} // namespace
} // namespace kirt
