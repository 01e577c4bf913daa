import QtQuick
import Kirt

// The line under a recurring synced meeting: what its series rule does, and the button that
// sets the rule up or edits it.
Item {
    id: root

    property string source
    property string sourceUid
    property string subject
    readonly property CalendarSeriesRuleRowModel model: rowModel

    CalendarSeriesRuleRowModel {
        id: rowModel
        source: root.source
        sourceUid: root.sourceUid
        subject: root.subject
    }

    implicitWidth: 360
    implicitHeight: Math.max(28, label.implicitHeight)

    UiIcon {
        id: icon
        objectName: "ruleRowIcon"
        anchors.verticalCenter: parent.verticalCenter
        glyph: "\ue636" // calendar-sync
        size: 16
        color: rowModel.active ? Theme.primaryAccent : Theme.textMuted
    }
    Text {
        id: label
        objectName: "ruleRowText"
        anchors.left: icon.right
        anchors.leftMargin: 8
        anchors.right: button.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: rowModel.text
        wrapMode: Text.WordWrap
        font: Theme.bodySmall
        color: rowModel.active ? Theme.textPrimary : Theme.textMuted
    }
    UiCompactButton {
        id: button
        objectName: "ruleRowButton"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        label: rowModel.buttonLabel
        icon: rowModel.hasRule ? "\ue1f9" : "" // pencil
        pressAction: () => rowModel.openDialog(root)
    }
}
