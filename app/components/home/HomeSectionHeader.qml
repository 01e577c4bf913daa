import QtQuick

// Minimal stand-in with the section header's interface until the chrome's own view arrives.
Item {
    property string boardViewMode
    property bool showCompleted
    signal toggleCompleted()
    signal openSettings(string key)
    implicitHeight: 44
}
