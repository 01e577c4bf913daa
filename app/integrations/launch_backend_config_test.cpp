/*
 * Checks, one table row per case, which settings survive when the environment sets the backend
 * address, the key, both or neither. Each row fills an environment of its own and compares the
 * merged configuration with the expected pair.
 */
#include "integrations/launch_backend_config.h"

#include "testing/case_name.h"

#include <QProcessEnvironment>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// A null pointer leaves the variable out, while "" or "  " sets it to a blank value; the two are
// separate cases with the same expected result.
struct LaunchCase {
    std::string name;
    const char *url; // null: unset
    const char *key;
    const char *expectedUrl;
    const char *expectedKey;
};

class LaunchBackend : public ::testing::TestWithParam<LaunchCase> {};

TEST_P(LaunchBackend, EnvironmentReplacesTheBuildSettings)
{
    const LaunchCase &c = GetParam();
    // Starts empty, so variables of the machine running the test have no influence.
    QProcessEnvironment environment;
    if (c.url)
        environment.insert(u"KIRT_BACKEND_URL"_s, QString::fromUtf8(c.url));
    if (c.key)
        environment.insert(u"KIRT_BACKEND_ANON_KEY"_s, QString::fromUtf8(c.key));
    const BackendConfig build {QUrl(u"http://127.0.0.1:54321"_s), u"build-key"_s};
    const BackendConfig config = launchBackendConfig(environment, build);
    EXPECT_EQ(config.baseUrl, QUrl(QString::fromUtf8(c.expectedUrl)));
    EXPECT_EQ(config.anonKey, QString::fromUtf8(c.expectedKey));
}

INSTANTIATE_TEST_SUITE_P(Launch, LaunchBackend, ::testing::Values(
    LaunchCase{"nothing set keeps the build", nullptr, nullptr, "http://127.0.0.1:54321", "build-key"},
    LaunchCase{"blank values keep the build", "  ", "", "http://127.0.0.1:54321", "build-key"},
    LaunchCase{"address and key replaced", "http://127.0.0.1:40001", "run-key", "http://127.0.0.1:40001", "run-key"},
    LaunchCase{"key alone replaced", nullptr, "run-key", "http://127.0.0.1:54321", "run-key"}),
    testing::CaseName());

} // namespace
} // namespace kirt
