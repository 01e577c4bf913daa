import QtQuick
import Kirt

// The floating pill that tells where to drop while files are dragged over a part of the window
// that takes none. It never takes the pointer.
Item {
    id: root

    FileDropHintModel { id: hint }

    implicitWidth: pill.width
    implicitHeight: pill.height
    opacity: hint.shown ? 1 : 0
    visible: opacity > 0
    Behavior on opacity { NumberAnimation { duration: 120 } }

    Rectangle {
        id: pill
        objectName: "dropHintPill"
        width: row.implicitWidth + 32
        height: row.implicitHeight + 16
        radius: height / 2
        color: Theme.textPrimary

        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8

            UiIcon {
                anchors.verticalCenter: parent.verticalCenter
                glyph: "\ue0c0" // file
                size: 14
                color: Theme.card
            }
            Text {
                objectName: "dropHintText"
                anchors.verticalCenter: parent.verticalCenter
                text: Tr.t("file_drop_hint", Tr.isGerman)
                color: Theme.card
                font: Theme.styled(Theme.labelMedium, { weight: 600 })
            }
        }
    }
}
