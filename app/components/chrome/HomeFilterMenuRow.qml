import QtQuick
import QtQuick.Controls.Basic
import Kirt

// One project or tag of a filter menu: a check box in the item's colour, its mark, its name
// and the number of open root items it would keep. A click toggles it and leaves the menu open.
AbstractButton {
    id: root

    checkable: false
    property color checkColor: Theme.primaryAccent
    // A project's colour dot, or a tag's icon.
    property color dotColor: "transparent"
    property string markIcon
    property string name
    property int count: 0

    implicitHeight: 36
    width: parent ? parent.width : 240
    leftPadding: 12
    rightPadding: 12
    hoverEnabled: true
    focusPolicy: Qt.TabFocus

    background: Rectangle {
        x: 4
        width: root.width - 8
        height: root.height
        radius: Theme.radiusControl
        color: root.hovered || root.visualFocus ? Theme.hoverFill : "transparent"
    }

    contentItem: Item {
        Rectangle {
            id: box
            objectName: "checkBox"
            anchors.verticalCenter: parent.verticalCenter
            width: 15
            height: 15
            radius: 4
            border.width: 1.3
            border.color: root.checked ? root.checkColor : Theme.alpha(Theme.textMuted, 0.5)
            color: root.checked ? root.checkColor : Theme.alpha(root.checkColor, 0)
            UiColorBehavior on color {}
            UiColorBehavior on border.color {}

            UiIcon {
                anchors.centerIn: parent
                visible: root.checked
                glyph: "\ue06c"
                size: 12
                color: "white"
            }
        }
        Item {
            id: mark
            anchors.left: box.right
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            width: 14
            height: 14

            Rectangle {
                anchors.centerIn: parent
                visible: root.markIcon.length === 0
                width: 8
                height: 8
                radius: 4
                color: root.dotColor
            }
            UiIcon {
                anchors.centerIn: parent
                visible: root.markIcon.length > 0
                glyph: root.markIcon
                size: 14
                color: Theme.textMuted
            }
        }
        Text {
            anchors.left: mark.right
            anchors.leftMargin: 8
            anchors.right: countText.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: root.name
            elide: Text.ElideRight
            font: Theme.styled(Theme.labelMedium, { weight: root.checked ? 600 : 500 })
            color: Theme.textPrimary
        }
        Text {
            id: countText
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: root.count
            font: Theme.bodySmall
            color: Theme.textMuted
        }
    }

    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
