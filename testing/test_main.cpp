#include <QGuiApplication>

#include <gtest/gtest.h>

// Every test program runs with a Qt application object, as the app does, so that event loops,
// timers, network replies and fonts behave as in production.
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
