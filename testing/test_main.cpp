#include <QGuiApplication>

#include <gtest/gtest.h>

#include <ctime>
#include <dlfcn.h>
#include <link.h>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The tests are written for Europe/Berlin, a zone east of UTC with daylight saving, whatever
// the machine's own zone. The zone is set before any other static object is built, since
// test tables hold local moments.
struct TestTimeZone {
    TestTimeZone()
    {
        qputenv("TZ", "Europe/Berlin");
        tzset();
    }
};
__attribute__((init_priority(101))) const TestTimeZone testTimeZone;

// The software OpenGL driver keeps some of its allocations only in its own globals. Unloaded as
// the program ends, it would leave them unreachable, and the leak checker would report them as
// leaks of a module it can no longer name; kept loaded, they stay reachable as they are.
void keepOpenGlDriverLoaded()
{
    std::vector<std::string> paths;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *found) {
            const std::string_view path(info->dlpi_name);
            if (path.find("/dri/") != std::string_view::npos || path.find("libGLX_mesa") != std::string_view::npos)
                static_cast<std::vector<std::string> *>(found)->emplace_back(path);
            return 0;
        },
        &paths);
    for (const std::string &path : paths)
        dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

} // namespace

// Every test program runs with a Qt application object, as the app does, so that event loops,
// timers, network replies and fonts behave as in production.
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // As in the app: the embedded web views share OpenGL contexts with the windows.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QGuiApplication app(argc, argv);
    keepOpenGlDriverLoaded();
    return RUN_ALL_TESTS();
}
