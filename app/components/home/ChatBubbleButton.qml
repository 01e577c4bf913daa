import QtQuick

// Minimal stand-in for the feedback button until the chrome's own view arrives.
Item {
    implicitWidth: 56
    implicitHeight: 56
}
