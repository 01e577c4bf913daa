import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The footer bar of a form dialog: cancel at the left, the primary button at the right.
Rectangle {
    id: root

    property string primaryLabel
    property var primaryAction: null
    property string primaryTooltip
    property var cancelAction: null
    // The primary button's fill: the danger colour for actions that delete.
    property color primaryColor: Theme.primary
    // False while the dialog's input does not allow the action yet (a confirmation not typed).
    property bool primaryEnabled: true
    // The primary action runs: both buttons wait, and a spinner turns in the primary one.
    property bool busy: false

    implicitHeight: Math.max(cancel.implicitHeight, primary.implicitHeight) + 24
    implicitWidth: cancel.implicitWidth + primary.implicitWidth + 48
    color: Theme.footerBackground

    Rectangle {
        width: parent.width
        height: 1
        color: Theme.footerDivider
    }

    AbstractButton {
        id: cancel
        objectName: "cancel"
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        horizontalPadding: 16
        verticalPadding: 8
        hoverEnabled: true
        enabled: !root.busy
        opacity: cancel.enabled ? 1 : 0.6
        onClicked: if (root.cancelAction) root.cancelAction()

        contentItem: Text {
            text: Tr.t("cancel", Tr.isGerman)
            font: Theme.styled(Theme.labelMedium, { weight: 600 })
            color: Theme.textMuted
        }
        background: Rectangle {
            radius: Theme.radiusControl
            color: cancel.pressed ? Theme.selectedFill : cancel.hovered || cancel.visualFocus ? Theme.hoverFill : "transparent"
        }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
    }

    UiFilledButton {
        id: primary
        objectName: "primary"
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        horizontalPadding: 24
        enabled: root.primaryEnabled && !root.busy
        busy: root.busy
        spinning: root.busy
        label: root.primaryLabel
        fillColor: root.primaryColor
        labelFont: Theme.titleSmall
        tapAction: () => { if (root.primaryAction) root.primaryAction(); }

        ToolTip.visible: primary.hovered && root.primaryTooltip.length > 0
        ToolTip.delay: Theme.tooltipDelayMs
        ToolTip.text: root.primaryTooltip
    }
}
