/*
 * Starts the Qt core application and returns the command line's result as exit status.
 */
#include "command_line.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kirt-backend"));
    return kirt::backend::runCommandLine(QCoreApplication::arguments());
}
