/*
 * Answers the host's requests through Qt, with instance claims passed to the SingleInstance member
 * and frame themes to the X11 function. No window is remembered here, so each call that acts on
 * one is given it. The colour scheme is the part that comes late: it is made when a handler is
 * first set, and until then no preference is reported.
 */
#include "qt_host_platform.h"

#include "desktop_colour_scheme.h"
#include "x11_frame_theme.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQuickView>
#include <QScreen>

namespace kirt {

// The paths are read from the member, since the parameter has been moved from by then. This works
// because _options is declared before _instance and so is filled first.
QtHostPlatform::QtHostPlatform(Options options) :
    _options(std::move(options)), _instance(_options.socketPath, _options.lockPath, _options.handOverWaitMs)
{ }

QtHostPlatform::~QtHostPlatform() = default;

HostPlatform::InstanceClaim QtHostPlatform::claimInstance(const QString &message)
{
    return _instance.claim(message);
}

void QtHostPlatform::setLaterLaunchHandler(std::function<void(const std::optional<QUrl> &link)> handler)
{
    _instance.setLaterLaunchHandler(std::move(handler));
}

PrimaryScreen QtHostPlatform::primaryScreen() const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {QRect(0, 0, 1600, 1000), logicalDpi};
    // Qt's geometry is already in logical pixels; the platform hands it back in physical ones,
    // as the placement rule takes them.
    const qreal ratio = screen->devicePixelRatio();
    const QRect area = screen->availableGeometry();
    // With a ratio of 1.5, a logical area of 1280 by 680 at (0, 40) becomes 1920 by 1020 at (0,
    // 60), and the density becomes one and a half times logicalDpi.
    return {QRect(qRound(area.x() * ratio), qRound(area.y() * ratio), qRound(area.width() * ratio),
                qRound(area.height() * ratio)),
        qRound(logicalDpi * ratio)};
}

QQuickView *QtHostPlatform::createWindow(QQmlEngine *engine)
{
    return new QQuickView(engine, nullptr);
}

WindowShowState QtHostPlatform::showState(QQuickView &window) const
{
    if (!window.isVisible())
        return WindowShowState::Hidden;
    // The states are flags, and a minimised window can still carry the maximised one, so minimised
    // has to be tested first.
    const Qt::WindowStates states = window.windowStates();
    if (states & Qt::WindowMinimized)
        return WindowShowState::Minimised;
    if (states & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return WindowShowState::Maximised;
    return WindowShowState::Normal;
}

void QtHostPlatform::show(QQuickView &window, ShowCommand command)
{
    switch (command) {
    case ShowCommand::Restore:
        // Back to what it was before it was minimised, maximised included.
        window.setWindowStates(window.windowStates() & ~Qt::WindowMinimized);
        window.show();
        break;
    case ShowCommand::ShowMaximised:
        window.showMaximized();
        break;
    case ShowCommand::ShowNormal:
        window.showNormal();
        break;
    }
}

void QtHostPlatform::bringToFront(QQuickView &window)
{
    window.raise();
    window.requestActivate();
}

ColourPreference QtHostPlatform::colourPreference() const
{
    return _colourScheme ? _colourScheme->preference() : ColourPreference::None;
}

void QtHostPlatform::setColourPreferenceHandler(std::function<void(ColourPreference)> handler)
{
    _colourChanged = std::move(handler);
    // Once made, the scheme object and its connection stay. The lambda below reads _colourChanged
    // at each change, so a new handler takes over without connecting again and an empty one just
    // silences it.
    if (!_colourChanged || _colourScheme)
        return;
    _colourScheme = std::make_unique<DesktopColourScheme>(_options.bus);
    QObject::connect(_colourScheme.get(), &DesktopColourScheme::changed, _colourScheme.get(),
        [this](ColourPreference preference) {
            if (_colourChanged)
                _colourChanged(preference);
        });
}

void QtHostPlatform::applyFrameTheme(QQuickView &window, ColourPreference preference)
{
    applyX11FrameTheme(window, preference);
}

int QtHostPlatform::exec()
{
    return QCoreApplication::exec();
}

} // namespace kirt
