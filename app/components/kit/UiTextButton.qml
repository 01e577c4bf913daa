import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The kit's text button: a label (and an optional leading icon) in one colour with no border,
// tinted under the mouse, faded when disabled, with a focus ring for keyboard focus. It runs its
// action on a tap, Space, Enter or Return.
AbstractButton {
    id: root

    property string label
    property string leadingIcon
    property color color: Theme.primaryAccent
    property var tapAction: null

    horizontalPadding: 10
    verticalPadding: 6
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    onClicked: if (root.tapAction) root.tapAction()
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        opacity: root.enabled ? 1 : 0.5
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6
            UiIcon {
                visible: root.leadingIcon.length > 0
                anchors.verticalCenter: parent.verticalCenter
                glyph: root.leadingIcon
                size: 14
                color: root.color
            }
            Text {
                objectName: "textButtonLabel"
                anchors.verticalCenter: parent.verticalCenter
                text: root.label
                font: Theme.styled(Theme.labelMedium, { weight: 600 })
                color: root.color
            }
        }
    }
    background: Rectangle {
        radius: Theme.radiusControl
        color: root.pressed ? Theme.alpha(root.color, 0.16) : root.hovered ? Theme.alpha(root.color, 0.08) : Theme.alpha(root.color, 0)
        border.width: root.visualFocus ? 2 : 0
        border.color: Theme.textPrimary
    }
    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
