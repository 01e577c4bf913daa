#include "win32_host_platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QQuickView>

#include <windows.h>
#include <dwmapi.h>
#include <shellscalingapi.h>

namespace kirt {

namespace {

// The title-bar attribute that draws the caption dark (Windows 10 20H1 and later).
constexpr DWORD immersiveDarkModeAttribute = 20;

HWND handleOf(QQuickView &window)
{
    return reinterpret_cast<HWND>(window.winId());
}

std::optional<std::uint32_t> appsUseLightTheme()
{
    DWORD value = 0;
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
            L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size)
        != ERROR_SUCCESS)
        return std::nullopt;
    return std::uint32_t(value);
}

} // namespace

Win32HostPlatform::Win32HostPlatform(QString socketPath, QString lockPath) :
    _instance(std::move(socketPath), std::move(lockPath), 2000)
{ }

Win32HostPlatform::~Win32HostPlatform()
{
    if (_colourChanged)
        QCoreApplication::instance()->removeNativeEventFilter(this);
    // The module's code is gone with the run; its library stays loaded until the process ends,
    // as static objects of the module may still be destroyed at exit.
}

HostPlatform::InstanceClaim Win32HostPlatform::claimInstance(const QString &message)
{
    // The running instance may take the foreground when this launch hands its message over.
    AllowSetForegroundWindow(ASFW_ANY);
    return _instance.claim(message);
}

void Win32HostPlatform::setLaterLaunchHandler(std::function<void(const std::optional<QUrl> &link)> handler)
{
    _instance.setLaterLaunchHandler(std::move(handler));
}

PrimaryScreen Win32HostPlatform::primaryScreen() const
{
    const HMONITOR monitor = MonitorFromPoint(POINT {0, 0}, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info {};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info))
        return {QRect(0, 0, 1600, 1000), logicalDpi};
    UINT dpiX = logicalDpi;
    UINT dpiY = logicalDpi;
    if (GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY) != S_OK)
        dpiX = logicalDpi;
    const RECT &work = info.rcWork;
    return {QRect(work.left, work.top, work.right - work.left, work.bottom - work.top), int(dpiX)};
}

ModuleEntry Win32HostPlatform::loadModule()
{
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/app.dll"));
    // The module's own libraries are looked up beside it, not in the program's folder alone.
    const HMODULE module = LoadLibraryExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()),
        nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module)
        return nullptr;
    _module = module;
    return reinterpret_cast<ModuleEntry>(GetProcAddress(module, "kirtAppEntry"));
}

QQuickView *Win32HostPlatform::createWindow(QQmlEngine *engine)
{
    return new QQuickView(engine, nullptr);
}

WindowShowState Win32HostPlatform::showState(QQuickView &window) const
{
    if (!window.isVisible())
        return WindowShowState::Hidden;
    WINDOWPLACEMENT placement {};
    placement.length = sizeof placement;
    if (!GetWindowPlacement(handleOf(window), &placement))
        return WindowShowState::Normal;
    if (placement.showCmd == SW_SHOWMINIMIZED)
        return WindowShowState::Minimised;
    if (placement.showCmd == SW_SHOWMAXIMIZED)
        return WindowShowState::Maximised;
    return WindowShowState::Normal;
}

void Win32HostPlatform::show(QQuickView &window, ShowCommand command)
{
    if (!window.isVisible()) {
        // The first showing goes through Qt, which then knows the window's state.
        if (command == ShowCommand::ShowMaximised)
            window.showMaximized();
        else
            window.showNormal();
        return;
    }
    const int show = command == ShowCommand::Restore ? SW_RESTORE
        : command == ShowCommand::ShowMaximised      ? SW_SHOWMAXIMIZED
                                                     : SW_SHOWNORMAL;
    ShowWindow(handleOf(window), show);
}

void Win32HostPlatform::bringToFront(QQuickView &window)
{
    const HWND handle = handleOf(window);
    SetWindowPos(handle, HWND_TOP, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(handle);
}

ColourPreference Win32HostPlatform::colourPreference() const
{
    return colourPreferenceFromAppsUseLightTheme(appsUseLightTheme());
}

void Win32HostPlatform::setColourPreferenceHandler(std::function<void(ColourPreference)> handler)
{
    const bool listening = bool(_colourChanged);
    _colourChanged = std::move(handler);
    if (_colourChanged && !listening)
        QCoreApplication::instance()->installNativeEventFilter(this);
    else if (!_colourChanged && listening)
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void Win32HostPlatform::applyFrameTheme(QQuickView &window, ColourPreference preference)
{
    // Without a value the caption stays as the system draws it.
    if (preference == ColourPreference::None)
        return;
    const BOOL dark = preference == ColourPreference::Dark;
    DwmSetWindowAttribute(handleOf(window), immersiveDarkModeAttribute, &dark, sizeof dark);
}

int Win32HostPlatform::exec()
{
    return QCoreApplication::exec();
}

bool Win32HostPlatform::nativeEventFilter(const QByteArray &, void *message, qintptr *)
{
    const MSG *msg = static_cast<const MSG *>(message);
    const bool themeChanged = msg->message == WM_DWMCOLORIZATIONCOLORCHANGED
        || (msg->message == WM_SETTINGCHANGE && msg->lParam
            && lstrcmpW(reinterpret_cast<const wchar_t *>(msg->lParam), L"ImmersiveColorSet") == 0);
    if (themeChanged && _colourChanged)
        _colourChanged(colourPreference());
    // The message goes on to the window as well.
    return false;
}

} // namespace kirt
