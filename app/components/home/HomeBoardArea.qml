import QtQuick

// Minimal stand-in with the board area's interface until the board's own view arrives.
Item {
    property string boardViewMode
    property bool showCompleted
    signal closeCompleted()
    signal zoom(string nodeId)
    signal createNode()
}
