import QtQuick
import Kirt

// One channel switch of an account row: its label, then a compact tick box in the accent colour;
// the whole switch is one tap target. A switch that cannot be turned off (the account shows
// nowhere else) draws its label at half opacity and ignores taps.
Item {
    id: root

    property string label
    property bool ticked
    property bool switchEnabled: true
    property var toggleAction: null

    implicitWidth: row.implicitWidth + 8
    implicitHeight: 28
    activeFocusOnTab: root.switchEnabled
    Keys.onPressed: event => {
        if (event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter && event.key !== Qt.Key_Space)
            return;
        if (root.switchEnabled && root.toggleAction)
            root.toggleAction(!root.ticked);
        event.accepted = true;
    }
    Accessible.role: Accessible.CheckBox
    Accessible.name: root.label
    Accessible.checked: root.ticked

    Row {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        x: 4
        spacing: 6
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.label
            opacity: root.switchEnabled ? 1 : 0.5
            font: Theme.labelSmall
            color: Theme.textSecondary
        }
        Rectangle {
            objectName: "tickBox"
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            radius: 4
            opacity: root.switchEnabled ? 1 : 0.5
            color: root.ticked ? Theme.primaryAccent : "transparent"
            border.width: root.activeFocus ? 2 : root.ticked ? 0 : 1.5
            border.color: root.activeFocus ? Theme.textPrimary : Theme.textMuted
            UiIcon {
                anchors.centerIn: parent
                visible: root.ticked
                glyph: "\ue06c" // check
                size: 12
                color: Theme.onPrimaryButton
            }
        }
    }

    HoverHandler { cursorShape: root.switchEnabled ? Qt.PointingHandCursor : Qt.ArrowCursor }
    TapHandler {
        enabled: root.switchEnabled
        onTapped: if (root.toggleAction) root.toggleAction(!root.ticked)
    }
}
