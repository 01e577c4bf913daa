#include "host.h"

#include "integrations/deep_link_intake.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

using namespace Qt::StringLiterals;

namespace kirt {

Host::Host(HostPlatform &platform, QStringList arguments) :
    _platform(platform), _arguments(std::move(arguments))
{ }

Host::~Host()
{
    _platform.setLaterLaunchHandler({});
    _platform.setColourPreferenceHandler({});
}

int Host::run()
{
    const std::optional<QUrl> link = deepLinkFromArguments(_arguments);
    const QString message = link ? link->toString(QUrl::FullyEncoded) : QString();
    switch (_platform.claimInstance(message)) {
    case HostPlatform::InstanceClaim::HandedOver:
        return 0;
    case HostPlatform::InstanceClaim::NoAnswer:
        // Another instance holds the claim: a second window would split the user's work.
        return 1;
    case HostPlatform::InstanceClaim::First:
        break;
    }
    _platform.setLaterLaunchHandler([this](const std::optional<QUrl> &later) { laterLaunch(later); });

    const ModuleEntry entry = _platform.loadModule();
    if (!entry)
        return 1;

    const PrimaryScreen screen = _platform.primaryScreen();
    _placement = placementForWorkArea(screen.workArea, screen.dpi);
    // The window's sizes are logical; the work area's is turned into them the same way.
    _minimumSize = minimumTrackingSize(logicalDpi, QSize(0, 0), logicalSize(screen.workArea.size(), screen.dpi));
    _platform.setColourPreferenceHandler([this](ColourPreference preference) { applyColourPreference(preference); });

    const int code = entry(this);
    _platform.setColourPreferenceHandler({});
    _platform.setLaterLaunchHandler({});
    _linkSink = {};
    _window.reset();
    return code;
}

QQuickView *Host::createMainWindow(QQmlEngine *engine)
{
    if (_window || !engine)
        return nullptr;
    QQuickView *window = _platform.createWindow(engine);
    if (!window)
        return nullptr;
    _window.reset(window);
    // The engine goes with the window, after it: the window's items live in the engine.
    engine->setParent(window);
    window->setTitle(u"Kirt"_s);
    window->setMinimumSize(_minimumSize);
    window->setGeometry(QRect(_placement.origin, _placement.size));
    // A new frame carries no look of its own yet: with no wish there is nothing to set.
    if (const ColourPreference preference = _platform.colourPreference(); preference != ColourPreference::None)
        applyColourPreference(preference);
    connect(window, &QQuickView::statusChanged, this, &Host::showWhenReady);
    return window;
}

void Host::setLinkSink(std::function<void(const QUrl &)> sink)
{
    _linkSink = std::move(sink);
    if (_linkSink && _waitingLink) {
        const QUrl link = *_waitingLink;
        _waitingLink.reset();
        _linkSink(link);
    }
}

int Host::exec()
{
    return _platform.exec();
}

void Host::showWhenReady()
{
    // Shown once the root is in the window, so its first frame already draws the app, never an
    // empty window.
    if (_shown || !_window || _window->status() != QQuickView::Ready || !_window->rootObject())
        return;
    _shown = true;
    _platform.show(*_window, _placement.startMaximised ? ShowCommand::ShowMaximised : ShowCommand::ShowNormal);
    _platform.bringToFront(*_window);
}

void Host::laterLaunch(const std::optional<QUrl> &link)
{
    if (link) {
        if (_linkSink)
            _linkSink(*link);
        else
            _waitingLink = link;
    }
    // A window not shown yet comes to the front by itself when it shows.
    if (!_window || !_shown)
        return;
    _platform.show(*_window, showCommandForLaterLaunch(_platform.showState(*_window)));
    _platform.bringToFront(*_window);
}

void Host::applyColourPreference(ColourPreference preference)
{
    if (_window)
        _platform.applyFrameTheme(*_window, preference);
}

QStringList moduleArguments(const QStringList &programArguments)
{
    std::vector<std::u16string_view> commandLine;
    commandLine.reserve(programArguments.size());
    for (const QString &argument : programArguments)
        commandLine.emplace_back(reinterpret_cast<const char16_t *>(argument.utf16()), std::size_t(argument.size()));
    QStringList arguments;
    for (const std::string &argument : entryPointArguments(commandLine))
        arguments.append(QString::fromStdString(argument));
    return arguments;
}

} // namespace kirt
