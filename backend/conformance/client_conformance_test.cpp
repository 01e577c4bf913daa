#include "testing/backend_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt::backend {
namespace {

using kirt::testing::LocalBackend;

// The hosted backend's public JavaScript client, run on Node against the local server: what a
// program written for the hosted backend does must work here unchanged. scripts/setup.sh
// installs Node and the pinned client; a missing install fails, it is never skipped.
TEST(ClientConformance, HostedClientWorksUnchanged)
{
    const QString node = QStandardPaths::findExecutable(u"node"_s);
    ASSERT_FALSE(node.isEmpty()) << "node is not installed: run scripts/setup.sh";
    const QString clientDir = qEnvironmentVariable("KIRT_JS_CLIENT_DIR", QStringLiteral(KIRT_JS_CLIENT_DIR));
    const QString modules = QDir(clientDir).filePath(u"node_modules"_s);
    ASSERT_TRUE(QFileInfo::exists(modules + u"/@supabase/supabase-js/package.json"_s))
        << "the JavaScript client is not installed in " << clientDir.toStdString() << ": run scripts/setup.sh";

    LocalBackend backend({{u"auth.autoconfirm"_s, true}});
    ASSERT_TRUE(backend.start());

    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"NODE_PATH"_s, modules);
    environment.insert(u"KIRT_URL"_s, backend.baseUrl());
    environment.insert(u"KIRT_ANON_KEY"_s, backend.anonKey());
    environment.insert(u"NO_COLOR"_s, u"1"_s);
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(node, {u"--test-reporter=spec"_s, QStringLiteral(KIRT_JS_CONFORMANCE_SCRIPT)});
    ASSERT_TRUE(run.waitForStarted(30000)) << "node did not start";
    const bool finished = run.waitForFinished(180000);
    const QByteArray output = run.readAll();
    if (!finished)
        run.kill();
    ASSERT_TRUE(finished) << "the client run did not finish:\n" << output.toStdString();
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
}

} // namespace
} // namespace kirt::backend
