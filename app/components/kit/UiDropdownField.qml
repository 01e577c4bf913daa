import QtQuick
import QtQuick.Controls.Basic
import Kirt

// A drop-down field: the chosen item's label with a chevron in an outlined box. A tap opens the
// app's popup menu with every item, the chosen one marked; a long list scrolls, and the keyboard
// keeps its entry in view. Picking an item reports its row; the owner decides and sets
// `currentIndex`.
AbstractButton {
    id: root

    property var labels: []
    property int currentIndex: -1
    property real menuMaxHeight: 280

    signal picked(int index)

    implicitHeight: 36
    implicitWidth: 160
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    leftPadding: 12
    rightPadding: 8
    onClicked: menu.open()
    Keys.onReturnPressed: menu.open()
    Keys.onEnterPressed: menu.open()

    background: Rectangle {
        radius: Theme.radiusControl
        color: root.hovered || root.pressed ? Theme.hoverFill : Theme.alpha(Theme.hoverFill, 0)
        border.width: root.visualFocus ? 1.5 : 1
        border.color: root.visualFocus ? Theme.primaryAccent : Theme.divider
    }

    contentItem: Item {
        implicitHeight: valueText.implicitHeight
        Text {
            id: valueText
            objectName: "dropdownValue"
            anchors.left: parent.left
            anchors.right: chevron.left
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            text: root.currentIndex >= 0 && root.currentIndex < root.labels.length ? root.labels[root.currentIndex] : ""
            elide: Text.ElideRight
            font: Theme.bodyMedium
            color: Theme.textPrimary
        }
        UiIcon {
            id: chevron
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            glyph: "\ue06d" // chevron_down
            size: 16
            color: Theme.textMuted
        }
    }

    HoverHandler { cursorShape: Qt.PointingHandCursor }

    UiPopupMenu {
        id: menu
        objectName: "dropdownMenu"
        y: root.height + 4
        width: root.width

        onOpened: list.contentY = Math.max(0, Math.min(root.currentIndex * 34 - list.height / 2 + 17,
                                                       list.contentHeight - list.height))

        Flickable {
            id: list
            width: parent ? parent.width : 0
            height: Math.min(entries.implicitHeight, root.menuMaxHeight)
            contentHeight: entries.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: entries
                width: list.width

                Repeater {
                    model: menu.made ? root.labels : []

                    UiMenuEntry {
                        id: entry
                        required property int index
                        required property string modelData

                        objectName: root.objectName + "Entry_" + entry.index
                        height: 34
                        onClicked: {
                            menu.close();
                            root.picked(entry.index);
                        }
                        onActiveFocusChanged: {
                            if (!entry.activeFocus)
                                return;
                            if (entry.y < list.contentY)
                                list.contentY = entry.y;
                            else if (entry.y + entry.height > list.contentY + list.height)
                                list.contentY = entry.y + entry.height - list.height;
                        }

                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: entry.modelData
                            font: Theme.styled(Theme.bodyMedium, { weight: entry.index === root.currentIndex ? 600 : 400 })
                            color: entry.index === root.currentIndex ? Theme.primaryAccent : Theme.textPrimary
                        }
                    }
                }
            }
        }
    }
}
