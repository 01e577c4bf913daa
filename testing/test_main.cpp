#include <QGuiApplication>

#include <gtest/gtest.h>

#include <ctime>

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

} // namespace

// Every test program runs with a Qt application object, as the app does, so that event loops,
// timers, network replies and fonts behave as in production.
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // As in the app: the embedded web views share OpenGL contexts with the windows.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
