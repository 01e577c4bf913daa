import QtQuick
import Kirt

// The mark at a choice tile of the design page: a filled check circle while chosen, an empty
// circle in the muted colour otherwise.
Item {
    id: root

    property bool selected: false
    property color color: Theme.primaryAccent

    implicitWidth: 20
    implicitHeight: 20

    Rectangle {
        objectName: "choiceChecked"
        anchors.fill: parent
        radius: width / 2
        visible: root.selected
        color: root.color

        UiIcon {
            anchors.centerIn: parent
            glyph: "\ue06c" // check
            size: 12
            color: Theme.card
        }
    }
    UiIcon {
        objectName: "choiceEmpty"
        anchors.centerIn: parent
        visible: !root.selected
        glyph: "\ue076" // circle
        size: 20
        color: Theme.alpha(Theme.textMuted, 0.6)
    }
}
