import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The effort menu's field for any other number of minutes, with its apply button. Filled once
// when shown; a text that is not a whole number above 0 is left as typed and nothing happens.
Item {
    id: root

    // The minutes to start with, as text ("" for none).
    property string initial
    // Reads the typed text: the minutes, or 0 when it is not taken.
    property var read: text => 0

    signal submitted(int minutes)

    function submit() {
        const minutes = root.read(field.text);
        if (minutes > 0)
            root.submitted(minutes);
    }

    implicitWidth: 220
    implicitHeight: 44

    Component.onCompleted: field.text = root.initial

    TextField {
        id: field
        objectName: "effortCustomField"
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        width: root.width - 24 - apply.width - 8
        topPadding: 6
        bottomPadding: 6
        leftPadding: 10
        rightPadding: suffix.width + 14
        placeholderText: Tr.t("detail_effort_custom_hint", Tr.isGerman)
        placeholderTextColor: Theme.textMuted
        color: Theme.textPrimary
        font: Theme.labelMedium
        inputMethodHints: Qt.ImhDigitsOnly
        onAccepted: root.submit()
        background: Rectangle {
            radius: Theme.radiusControl
            color: Theme.card
            border.width: 1
            border.color: field.activeFocus ? Theme.primaryAccent : Theme.divider
        }
        Text {
            id: suffix
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            text: Tr.t("detail_effort_minutes_suffix", Tr.isGerman)
            font: Theme.bodySmall
            color: Theme.textMuted
        }
    }

    UiHoverIconButton {
        id: apply
        objectName: "effortCustomApply"
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        icon: "\ue06c" // check
        size: 16
        padding: 6
        color: Theme.primaryAccent
        semanticLabel: Tr.t("detail_effort_apply", Tr.isGerman)
        tapAction: () => root.submit()
        ToolTip.visible: apply.hovered
        ToolTip.delay: Theme.tooltipDelayMs
        ToolTip.text: Tr.t("detail_effort_apply", Tr.isGerman)
    }
}
