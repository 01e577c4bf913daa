import QtQuick

// Minimal stand-in with the top bar's interface until the chrome's own view arrives.
Item {
    property string section
    property string boardMode
    property string notesQuery
    signal openSettings(string key)
    signal openInbox()
    signal quickCapture()
    signal createNode()
    signal newNote()
    signal notesSearchEdited(string text)
    implicitHeight: 56
}
