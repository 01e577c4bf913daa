// The module's entry point: prepares the process-wide services the first screen needs, shows
// the app root in the host's window and tears everything down after the event loop.

#include "app_module.h"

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

#include <QCoreApplication>
#include <QDir>
#include <QProcessEnvironment>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickView>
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

namespace kirt {

namespace {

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

int runAppModule(ModuleHost &host)
{
    returnLargeBlocksToTheSystem();
    pinSystemTimeZone();
    sizeImageAtlas();

    // A later launch's link comes through the host; the start's own link waits for the flow
    // that reads it.
    DeepLinkSource &links = DeepLinkSource::instance();
    if (const std::optional<QUrl> startLink = deepLinkFromArguments(host.arguments()))
        links.setInitialLink(*startLink);
    host.setLinkSink([&links](const QUrl &link) { links.deliver(link); });

    // The root's and the first screen's types are read in the engine's loader thread while the
    // start's other steps run here: showing the root then finds them ready, or nearly. The
    // window takes the engine over once it exists.
    auto *engine = new QQmlEngine;
    registerQmlModule(*engine);
    const QUrl rootSource(u"qrc:/qt/qml/Kirt/components/shell/MyApp.qml"_s);
    auto rootTypes = std::make_unique<QQmlComponent>(engine, rootSource, QQmlComponent::Asynchronous);
    // Decided before the window is made, while the loader thread reads the types.
    preferRasterOverEmulatedOpenGl();
    // A font registered once a window exists makes the window's first frame clear the font caches
    // and lay every text out again, on the render thread while this one waits. The default family
    // is registered (beside the icon font, by the module) before the window, so the first frame
    // starts from it; only another family the user chose still comes later.
    QCoro::waitFor(FontManager::ensureFontLoaded(FontManager::defaultFamily));
    QQuickView *window = host.createMainWindow(engine);
    if (!window) {
        host.setLinkSink({});
        rootTypes.reset();
        delete engine;
        return 1;
    }
    QQuickView &view = *window;
    std::unique_ptr<QQmlComponent> screenTypes;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    reportFirstFrame(view);
    StateReport *report = StateReport::startIfAsked(&view, qApp);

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
        state = new AppState(services, qApp);
        // Listens to the auth state and loads an open session's data from here on.
        state->startSession();
        screenTypes = std::make_unique<QQmlComponent>(
            view.engine(), AppRoot::screenSourceFor(AppRouter::instance()->screen()), QQmlComponent::Asynchronous);
        if (report)
            report->watch(state);
        // The host shows the window once the root is in it.
        view.setSource(rootSource);
        if (view.status() == QQuickView::Error) {
            // This may run before the event loop does, which an exit right now would miss.
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(1); });
        }
    };
    QCoro::Task<void> startUp = runStartUp(std::move(steps));

    const int code = host.exec();
    host.setLinkSink({});
    view.setSource({});
    screenTypes.reset();
    rootTypes.reset();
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

} // namespace kirt

int kirtAppEntry(kirt::ModuleHost *host)
{
    return host ? kirt::runAppModule(*host) : 1;
}
