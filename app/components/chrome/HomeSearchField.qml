import QtQuick
import Kirt

// The filled search input of the top bar. It takes its initial text once, when created, and
// then owns its text; every change hands on the whole text.
Rectangle {
    id: root

    property string hint
    property string initialText
    property string identityKey

    signal edited(string text)

    readonly property alias text: input.text
    readonly property alias input: input

    implicitHeight: 34
    implicitWidth: 240
    radius: 8
    color: Theme.alpha(Theme.textMuted, 0.08)
    border.width: input.activeFocus ? 1.2 : 0
    border.color: Theme.primaryAccent

    Component.onCompleted: input.text = root.initialText

    UiIcon {
        id: icon
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        glyph: "\ue151"
        size: 16
        color: Theme.textMuted
    }

    TextInput {
        id: input
        objectName: "searchInput"
        anchors.left: icon.right
        anchors.leftMargin: 8
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        clip: true
        font: Theme.labelMedium
        color: Theme.textPrimary
        selectionColor: Theme.alpha(Theme.primaryAccent, 0.3)
        selectByMouse: true
        onTextEdited: root.edited(input.text)

        Text {
            anchors.fill: parent
            verticalAlignment: Text.AlignVCenter
            visible: input.text.length === 0
            text: root.hint
            elide: Text.ElideRight
            font: input.font
            color: Theme.textMuted
        }
    }

    MouseArea {
        anchors.fill: parent
        z: -1
        cursorShape: Qt.IBeamCursor
        onPressed: input.forceActiveFocus()
    }
}
