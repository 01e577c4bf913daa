// The desktop app's entry point: hands a link to an instance that already runs, or prepares
// the process-wide services the first screen needs and shows the app root.

#include "app_start.h"
#include "font_manager.h"
#include "globals/app_root.h"
#include "globals/app_router.h"
#include "globals/app_state.h"
#include "globals/font_access.h"
#include "globals/pending_oauth_consent.h"
#include "integrations/deep_link_intake.h"
#include "integrations/deep_link_source.h"
#include "integrations/launch_backend_config.h"
#include "integrations/maintenance_service.h"
#include "integrations/root_certificates.h"
#include "integrations/supabase_service.h"
#include "integrations/translation_overrides_service.h"
#include "qml_module.h"
#include "state_report.h"
#include "support/device_store.h"
#include "support/process_figures.h"
#include "support/scene_renderer.h"

#include <QApplication>
#include <QDir>
#include <QProcessEnvironment>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickView>
#include <QScreen>
#include <QStandardPaths>
#include <QTextStream>
#include <QTimer>

#include <atomic>
#include <ctime>
#include <memory>

#ifdef __GLIBC__
#include <malloc.h>
#endif

using namespace Qt::StringLiterals;
using namespace kirt;

namespace {

const QSize largestWindow(1440, 900);
constexpr int workAreaMargin = 40;

// The settings choose among the app's own font families, loaded from its resources.
class AppFonts final : public FontAccess {
public:
    QString resolve(const QString &family) const override { return FontManager::resolve(family); }
    QCoro::Task<void> ensureFontLoaded(QString family) override { return FontManager::ensureFontLoaded(std::move(family)); }
};

// Local-time conversions read the zone file on every call while TZ is unset; naming the
// system's zone file once makes the C library keep it.
void pinSystemTimeZone()
{
    if (!qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", ":/etc/localtime");
        tzset();
    }
}

// Large blocks that live only for a while (a page of the board being read, a reply's text) go
// back to the system when they are freed. The C library would otherwise raise its bar for
// mapping a block on its own after the first such block is freed, and the later ones would then
// stay resident in the reading threads' heaps for the rest of the run.
void returnLargeBlocksToTheSystem()
{
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
#endif
}

// The scene graph packs small images (the icons) into one texture, made whole at its first
// image. At its default of 2048 by 1024 pixels that texture holds 8 MB for a few dozen icons,
// in the software renderer's memory as well; a quarter of it holds them all, and an image that
// no longer fits gets a texture of its own.
void sizeImageAtlas()
{
    if (!qEnvironmentVariableIsSet("QSG_ATLAS_WIDTH") && !qEnvironmentVariableIsSet("QSG_ATLAS_HEIGHT")) {
        qputenv("QSG_ATLAS_WIDTH", "1024");
        qputenv("QSG_ATLAS_HEIGHT", "512");
    }
}

// Sets the backend client up. An address the client refuses leaves the app signed out, where
// every screen still opens.
QCoro::Task<void> startBackendClient()
{
    try {
        BackendConfig config = launchBackendConfig(QProcessEnvironment::systemEnvironment());
        co_await SupabaseService::instance().initialize(std::move(config));
    } catch (const std::exception &error) {
        qWarning().noquote() << "The backend client could not start:" << QString::fromUtf8(error.what());
    }
}

void placeWindow(QQuickView &view)
{
    const QRect workArea = view.screen() ? view.screen()->availableGeometry() : QRect(0, 0, 1600, 1000);
    const QSize room = workArea.size() - QSize(workAreaMargin, workAreaMargin);
    const QSize size = room.boundedTo(largestWindow);
    view.resize(size);
    view.setPosition(workArea.center() - QPoint(size.width() / 2, size.height() / 2));
    if (room.width() < largestWindow.width() || room.height() < largestWindow.height())
        view.showMaximized();
    else
        view.show();
}

// With KIRT_STARTUP_REPORT set, writes how long the first frame took and the resident memory
// then to standard error; with the value "exit" the app closes afterwards.
void reportFirstFrame(QQuickView &view)
{
    const QString mode = qEnvironmentVariable("KIRT_STARTUP_REPORT");
    if (mode.isEmpty())
        return;
    // The time is taken on the render thread as the frame is swapped: the interface thread may
    // be busy building what the next frames show, and its turn would come later than the frame.
    auto reported = std::make_shared<std::atomic<bool>>(false);
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [reported, mode] {
        if (reported->exchange(true))
            return;
        const qint64 ms = millisSinceProcessStart().value_or(-1);
        const qint64 resident = residentBytes().value_or(-1);
        QMetaObject::invokeMethod(qApp, [ms, resident, mode] {
            QTextStream(stderr) << "first frame after " << ms << " ms, resident " << resident / (1024 * 1024) << " MB\n";
            if (mode == u"exit"_s)
                QCoreApplication::quit();
        }, Qt::QueuedConnection);
    }, Qt::DirectConnection);
}

} // namespace

int main(int argc, char **argv)
{
    returnLargeBlocksToTheSystem();
    pinSystemTimeZone();
    sizeImageAtlas();
    // The embedded web views draw through OpenGL contexts shared with the windows'; the web
    // engine loads with its QML module, after the application exists, so sharing is asked for here.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The desktop's file dialogs are Qt Widgets, which need a widget application.
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"Kirt"_s);
    QCoreApplication::setApplicationVersion(QStringLiteral(KIRT_APP_VERSION));

    // One instance a user: a later start hands its link (a confirmation, a reset, a finished
    // connection) to the running one, which comes to the front, and ends.
    const std::optional<QUrl> startLink = deepLinkFromArguments(app.arguments().mid(1));
    const QString linkSocket = deepLinkSocketPath();
    if (DeepLinkChannel::handOver(linkSocket, startLink))
        return 0;
    DeepLinkChannel linkChannel(linkSocket, &DeepLinkSource::instance());
    if (!linkChannel.listen()) {
        if (DeepLinkChannel::handOver(linkSocket, startLink))
            return 0;
        qWarning("Links from later starts cannot reach this instance");
    }
    if (startLink)
        DeepLinkSource::instance().setInitialLink(*startLink);

    // The root's and the first screen's types are read in the engine's loader thread while the
    // start's other steps run here: showing the root then finds them ready, or nearly.
    QQmlEngine engine;
    registerQmlModule(engine);
    const QUrl rootSource(u"qrc:/qt/qml/Kirt/components/shell/MyApp.qml"_s);
    QQmlComponent rootTypes(&engine, rootSource, QQmlComponent::Asynchronous);
    // Decided before the window is made, while the loader thread reads the types.
    preferRasterOverEmulatedOpenGl();
    // A font registered once a window exists makes the window's first frame clear the font caches
    // and lay every text out again, on the render thread while this one waits. The default family
    // is registered (beside the icon font, by the module) before the window, so the first frame
    // starts from it; only another family the user chose still comes later.
    QCoro::waitFor(FontManager::ensureFontLoaded(FontManager::defaultFamily));
    QQuickView view(&engine, nullptr);
    std::unique_ptr<QQmlComponent> screenTypes;
    view.setTitle(u"Kirt"_s);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    reportFirstFrame(view);
    StateReport *report = StateReport::startIfAsked(&view, &app);
    QObject::connect(&linkChannel, &DeepLinkChannel::activationRequested, &view, [&view] {
        if (view.windowStates() & Qt::WindowMinimized)
            view.setWindowStates(view.windowStates() & ~Qt::WindowMinimized);
        view.raise();
        view.requestActivate();
    });

    std::unique_ptr<DeviceStore> prefs;
    AppFonts fonts;
    AppState *state = nullptr;
    StartUpSteps steps;
    steps.openDeviceStore = [&] {
        const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QDir().mkpath(dataFolder);
        prefs = std::make_unique<DeviceStore>(QDir(dataFolder).filePath(u"device_store.json"_s));
        setSharedPrefs(prefs.get());
    };
    // Reading the system's roots takes a quarter of a start: it runs beside the start, and the
    // first TLS request waits for it if it has not finished by then.
    steps.trustRootCertificates = &startReadingRootCertificates;
    steps.startBackendClient = &startBackendClient;
    steps.startTextOverrides = [&] { TranslationOverridesService::instance().start(*prefs); };
    steps.startMaintenance = [&] { MaintenanceService::instance().start(*prefs); };
    steps.startPendingConsent = [&] { PendingOAuthConsent::start(prefs.get()); };
    steps.showRoot = [&] {
        AppStateServices services;
        services.fonts = &fonts;
        state = new AppState(services, &app);
        // Listens to the auth state and loads an open session's data from here on.
        state->startSession();
        screenTypes = std::make_unique<QQmlComponent>(
            view.engine(), AppRoot::screenSourceFor(AppRouter::instance()->screen()), QQmlComponent::Asynchronous);
        if (report)
            report->watch(state);
        view.setSource(rootSource);
        if (view.status() == QQuickView::Error) {
            // This may run before the event loop does, which an exit right now would miss.
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(1); });
            return;
        }
        placeWindow(view);
    };
    QCoro::Task<void> startUp = runStartUp(std::move(steps));

    const int code = app.exec();
    view.setSource({});
    if (state) {
        state->dispose();
        delete state;
    }
    PendingOAuthConsent::start(nullptr);
    setSharedPrefs(nullptr);
    SupabaseService::shutdown();
    finishReadingRootCertificates();
    return code;
}
