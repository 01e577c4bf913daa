import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The kit's tick box on its own, with a third, mixed state for a box that stands for several
// (a table's header). It only asks: a tap, Space, Enter or Return emits `tickRequested`, and the owner
// sets `checkState` (Qt.Unchecked, Qt.PartiallyChecked, Qt.Checked).
AbstractButton {
    id: root

    property int checkState: Qt.Unchecked
    property string label

    signal tickRequested()

    implicitWidth: 24
    implicitHeight: 24
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.CheckBox
    Accessible.name: root.label
    Accessible.checked: root.checkState === Qt.Checked
    onClicked: root.tickRequested()
    Keys.onReturnPressed: root.tickRequested()
    Keys.onEnterPressed: root.tickRequested()

    readonly property bool filled: root.checkState !== Qt.Unchecked

    contentItem: Item {}
    background: Item {
        Rectangle {
            objectName: "checkIndicator"
            anchors.centerIn: parent
            width: 18
            height: 18
            radius: 4
            opacity: root.enabled ? 1 : 0.4
            color: root.filled ? Theme.primaryAccent : Theme.alpha(Theme.primaryAccent, 0)
            border.width: root.filled ? 0 : 2
            border.color: root.hovered || root.visualFocus ? Theme.primaryAccent : Theme.textMuted
            UiIcon {
                anchors.centerIn: parent
                visible: root.filled
                size: 14
                glyph: root.checkState === Qt.Checked ? "\ue06c" : "\ue11c" // check, minus
                color: Theme.onPrimaryButton
            }
        }
        Rectangle {
            anchors.centerIn: parent
            width: 24
            height: 24
            radius: 6
            color: "transparent"
            border.width: root.visualFocus ? 1.5 : 0
            border.color: Theme.primaryAccent
        }
    }
    HoverHandler { cursorShape: root.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor }
}
