import QtQuick
import QtQuick.Controls.Basic
import Kirt

// A compact menu of the mail screens: the current value (with an optional dot) and a chevron;
// a tap opens the menu of its entries ({value, label, current, hasDot, dot}).
Item {
    id: root

    property string label
    property color labelColor: Theme.textPrimary
    property bool hasDot: false
    property color dot: "transparent"
    property var entries: []
    property var chooseAction: null
    property real maxWidth: 260

    implicitWidth: Math.min(root.maxWidth, button.implicitWidth)
    implicitHeight: 30

    UiHoverSurface {
        id: button
        objectName: "menuButton"
        width: root.width
        height: 30
        horizontalPadding: 8
        alignment: Qt.AlignLeft | Qt.AlignVCenter
        tapAction: () => menu.open()

        Row {
            spacing: 6
            height: 30
            Rectangle {
                visible: root.hasDot
                anchors.verticalCenter: parent.verticalCenter
                width: 8
                height: 8
                radius: 4
                color: root.dot
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, root.maxWidth - 48)
                text: root.label
                elide: Text.ElideRight
                font: Theme.styled(Theme.labelMedium, { weight: 600 })
                color: root.labelColor
            }
            UiIcon {
                anchors.verticalCenter: parent.verticalCenter
                glyph: "\ue06d" // chevron-down
                size: 14
                color: Theme.textMuted
            }
        }
    }

    UiPopupMenu {
        id: menu
        objectName: "menuPopup"
        y: 32
        width: Math.max(200, root.width)

        Repeater {
            model: root.entries
            UiMenuEntry {
                required property var modelData
                objectName: "menuEntry_" + modelData.value
                height: 34
                onClicked: {
                    menu.close();
                    if (root.chooseAction)
                        root.chooseAction(modelData.value);
                }
                Row {
                    spacing: 8
                    height: 34
                    Rectangle {
                        visible: modelData.hasDot === true
                        anchors.verticalCenter: parent.verticalCenter
                        width: 8
                        height: 8
                        radius: 4
                        color: modelData.hasDot === true ? modelData.dot : "transparent"
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, 220)
                        text: modelData.label
                        elide: Text.ElideRight
                        font: Theme.styled(Theme.bodyMedium, { weight: modelData.current ? 600 : 400 })
                        color: Theme.textPrimary
                    }
                }
            }
        }
    }
}
