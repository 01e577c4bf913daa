import QtQuick
import Kirt

// One section of the navigation card: the grip that drags it, its icon and title, the start
// mark and the show switch. Every row but the first has a line along its top edge.
Item {
    id: root

    // The row as the card's model gives it: id, title, icon, shown, start, startTappable,
    // switchable, first.
    property var row: ({})
    property string moveLabel
    property string startLabel

    // The grip's drag, in the grip's own coordinates, and the arrow keys on the grip.
    signal gripPressed(Item grip, real y)
    signal gripMoved(Item grip, real y)
    signal gripReleased()
    signal moveByKey(int step)
    signal startPicked()
    signal shownToggled(bool value)

    readonly property bool shown: root.row.shown ?? true
    readonly property bool startTappable: root.row.startTappable ?? false

    implicitWidth: 360
    implicitHeight: 52

    // Brings the keyboard back to the grip after the rows were made again.
    function focusGrip() {
        grip.forceActiveFocus(Qt.TabFocusReason);
    }

    Rectangle {
        objectName: "rowLine"
        visible: !(root.row.first ?? true)
        width: parent.width
        height: 1
        color: Theme.divider
    }

    Item {
        id: grip
        objectName: "grip"
        x: 0
        width: 28
        height: root.height
        activeFocusOnTab: true
        Accessible.role: Accessible.Button
        Accessible.name: root.moveLabel
        Keys.onUpPressed: root.moveByKey(-1)
        Keys.onDownPressed: root.moveByKey(1)

        Rectangle {
            anchors.centerIn: parent
            width: 24
            height: 28
            radius: Theme.radiusControl
            color: "transparent"
            border.width: grip.activeFocus ? 1.5 : 0
            border.color: Theme.primaryAccent
        }
        UiIcon {
            anchors.centerIn: parent
            glyph: "\ue0eb" // grip_vertical
            size: 16
            color: Theme.textMuted
        }
        MouseArea {
            anchors.fill: parent
            preventStealing: true
            cursorShape: pressed ? Qt.ClosedHandCursor : Qt.OpenHandCursor
            onPressed: mouse => root.gripPressed(grip, mouse.y)
            onPositionChanged: mouse => root.gripMoved(grip, mouse.y)
            onReleased: root.gripReleased()
            onCanceled: root.gripReleased()
        }
    }

    Rectangle {
        id: iconBox
        objectName: "iconBox"
        x: grip.width + 4
        anchors.verticalCenter: parent.verticalCenter
        width: 32
        height: 32
        radius: Theme.radiusControl
        color: root.shown ? Theme.alpha(Theme.primary, 0.12) : Theme.hoverFill
        UiIcon {
            anchors.centerIn: parent
            glyph: root.row.icon ?? ""
            size: 16
            color: root.shown ? Theme.primaryAccent : Theme.textMuted
        }
    }

    Text {
        objectName: "rowTitle"
        anchors.left: iconBox.right
        anchors.leftMargin: 12
        anchors.right: startColumn.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: root.row.title ?? ""
        elide: Text.ElideRight
        maximumLineCount: 1
        font: Theme.styled(Theme.bodyMedium, { weight: 600 })
        color: root.shown ? Theme.textPrimary : Theme.textMuted
    }

    Item {
        id: startColumn
        anchors.right: showColumn.left
        width: 64
        height: root.height

        Item {
            id: startMark
            objectName: "startMark"
            anchors.centerIn: parent
            width: 32
            height: 32
            opacity: root.startTappable ? 1 : 0.35
            activeFocusOnTab: root.startTappable
            Accessible.role: Accessible.Button
            Accessible.checkable: true
            Accessible.checked: root.row.start ?? false
            Accessible.name: root.startLabel
            Keys.onSpacePressed: root.pick()
            Keys.onReturnPressed: root.pick()
            Keys.onEnterPressed: root.pick()

            Rectangle {
                anchors.centerIn: parent
                width: 28
                height: 28
                radius: 14
                color: "transparent"
                border.width: startMark.activeFocus ? 1.5 : 0
                border.color: Theme.primaryAccent
            }
            UiRadioMark {
                objectName: "radio"
                anchors.centerIn: parent
                selected: root.row.start ?? false
            }
            HoverHandler {
                enabled: root.startTappable
                cursorShape: Qt.PointingHandCursor
            }
            TapHandler { onTapped: root.pick() }
        }
    }

    function pick() {
        if (root.startTappable)
            root.startPicked();
    }

    Item {
        id: showColumn
        anchors.right: parent.right
        width: 72
        height: root.height

        UiSwitch {
            objectName: "switch"
            anchors.centerIn: parent
            enabled: root.row.switchable ?? true
            checked: root.shown
            onColor: enabled ? Theme.primaryAccent : Theme.alpha(Theme.primary, 0.35)
            onToggled: value => root.shownToggled(value)
        }
    }
}
