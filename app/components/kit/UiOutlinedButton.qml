import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The kit's outlined button: a label (and an optional leading icon) in one colour inside a
// border of that colour, tinted under the mouse, faded when disabled, with a focus ring for
// keyboard focus. While `spinning` a spinner stands in for the icon. It runs its action on a
// tap, Space, Enter or Return.
AbstractButton {
    id: root

    property string label
    property string leadingIcon
    property color color: Theme.primary
    property var tapAction: null
    property bool spinning: false
    // The border's opacity of `color` while enabled.
    property real borderAlpha: 0.7

    horizontalPadding: 14
    verticalPadding: 6
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    onClicked: if (root.tapAction) root.tapAction()
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        opacity: root.enabled ? 1 : 0.6
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6
            Loader {
                objectName: "outlinedSpinner"
                active: root.spinning
                visible: root.spinning
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: AuthSpinner {
                    size: 14
                    color: root.color
                }
            }
            UiIcon {
                visible: !root.spinning && root.leadingIcon.length > 0
                anchors.verticalCenter: parent.verticalCenter
                glyph: root.leadingIcon
                size: 14
                color: root.color
            }
            Text {
                objectName: "outlinedLabel"
                anchors.verticalCenter: parent.verticalCenter
                text: root.label
                font: Theme.styled(Theme.labelMedium, { weight: 600 })
                color: root.color
            }
        }
    }
    background: Rectangle {
        radius: Theme.radiusControl
        color: root.pressed ? Theme.alpha(root.color, 0.16) : root.hovered ? Theme.alpha(root.color, 0.08) : "transparent"
        border.width: root.visualFocus ? 2 : 1
        border.color: root.visualFocus ? Theme.textPrimary : Theme.alpha(root.color, root.enabled ? root.borderAlpha : root.borderAlpha / 2)
    }
    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
