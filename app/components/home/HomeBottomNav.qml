import QtQuick

// Minimal stand-in with the bottom bar's interface until the chrome's own view arrives.
Item {
    property string section
    signal list()
    signal notes()
    signal insights()
    signal dayPlan()
    signal openSettings(string key)
    signal help()
    implicitHeight: 64
}
