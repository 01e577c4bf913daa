#pragma once

#include <QStringList>

namespace kirt::backend {

// The program's commands:
//   kirt-backend --port N --data DIR [--config FILE] [--host ADDR] [--test-mode] [--quiet]
//   kirt-backend print-anon-key --data DIR [--config FILE]
//   kirt-backend create-admin --data DIR --email E [--password-file F] [--config FILE]
//   kirt-backend load-fixture --data DIR [--config FILE] FILE
// Answers the process exit code; serving runs the event loop until SIGTERM or SIGINT.
int runCommandLine(const QStringList &arguments);

} // namespace kirt::backend
