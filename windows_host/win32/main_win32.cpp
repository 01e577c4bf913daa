// The host program on Windows: keeps one instance a user, hands a later launch's link to it,
// and runs the module, loaded from the folder "data" beside the program, in a window of its own.

#include "deep_link_channel.h"
#include "host.h"
#include "win32_host_platform.h"

#include <QApplication>

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <io.h>
#include <iostream>

using namespace Qt::StringLiterals;

namespace {

// A program started from a debugger has no console of its own: one is made, and the standard
// streams are written there.
void openDebugConsole()
{
    if (!AllocConsole())
        return;
    FILE *stream = nullptr;
    if (freopen_s(&stream, "CONOUT$", "w", stdout) != 0)
        _dup2(_fileno(stdout), 1);
    if (freopen_s(&stream, "CONOUT$", "w", stderr) != 0)
        _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
}

// The launch's arguments as the system split them, the program name left out.
QStringList commandLineArguments()
{
    int count = 0;
    wchar_t **split = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!split)
        return {};
    std::vector<std::u16string_view> commandLine;
    for (int i = 0; i < count; ++i)
        commandLine.emplace_back(reinterpret_cast<const char16_t *>(split[i]));
    QStringList arguments;
    for (const std::string &argument : kirt::entryPointArguments(commandLine))
        arguments.append(QString::fromStdString(argument));
    LocalFree(split);
    return arguments;
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent())
        openDebugConsole();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const QStringList arguments = commandLineArguments();

    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The arguments are the host's to hand on; Qt reads none of them.
    int argc = 1;
    char programName[] = "Kirt";
    char *argv[] = {programName, nullptr};
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"Kirt"_s);
    QCoreApplication::setApplicationVersion(QStringLiteral(KIRT_APP_VERSION));

    int code = 0;
    {
        kirt::Win32HostPlatform platform(kirt::deepLinkSocketPath(), kirt::instanceLockPath());
        kirt::Host host(platform, arguments);
        code = host.run();
    }
    CoUninitialize();
    return code;
}
