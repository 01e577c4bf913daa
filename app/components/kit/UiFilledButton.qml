import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The kit's filled button, the one family of filled buttons in the app: a label (and an optional
// leading icon) on a fill, darker under the mouse and while pressed, faded when disabled, with a
// focus ring for keyboard focus. It runs its action on a tap, Space, Enter or Return.
AbstractButton {
    id: root

    property string label
    property string leadingIcon
    property real leadingIconSize: 16
    property color fillColor: Theme.primary
    property color textColor: Theme.onPrimaryButton
    property font labelFont: Theme.styled(Theme.labelMedium, { weight: 600 })
    property var tapAction: null
    // Working on the action: the button stays at full strength although it takes no taps.
    property bool busy: false
    // A spinner turns in place of the leading icon while the action runs.
    property bool spinning: false

    horizontalPadding: 18
    verticalPadding: 8
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    onClicked: if (root.tapAction) root.tapAction()
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8
            // Made only while the button waits: a screen holds many filled buttons.
            Loader {
                objectName: "filledSpinner"
                active: root.spinning
                visible: root.spinning
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: AuthSpinner {
                    size: 14
                    color: root.textColor
                }
            }
            UiIcon {
                visible: !root.spinning && root.leadingIcon.length > 0
                anchors.verticalCenter: parent.verticalCenter
                glyph: root.leadingIcon
                size: root.leadingIconSize
                color: root.textColor
            }
            Text {
                objectName: "filledLabel"
                anchors.verticalCenter: parent.verticalCenter
                text: root.label
                font: root.labelFont
                color: root.textColor
            }
        }
    }
    background: Rectangle {
        radius: Theme.radiusControl
        color: root.pressed ? Qt.darker(root.fillColor, 1.15)
             : root.hovered ? Qt.darker(root.fillColor, 1.08) : root.fillColor
        opacity: root.enabled || root.busy ? 1 : 0.6
        // The ring stands out on any fill, the accent one included.
        border.width: root.visualFocus ? 2 : 0
        border.color: Theme.textPrimary
    }
    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
