import QtQuick

// Minimal stand-in with the section rail's interface until the chrome's own view arrives.
Item {
    property bool isDark
    property string section
    property string boardMode
    signal board()
    signal list()
    signal notes()
    signal insights()
    signal dayPlan()
    signal openSettings(string key)
    signal help()
    signal admin()
    implicitWidth: 72
}
