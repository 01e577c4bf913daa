import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The small switch under a connected calendar: whether its events take up time in the
// workspaces that show it. It rebuilds from the state, so it shows the applied flag at once
// and a restored one after a failed write.
Item {
    id: root

    // "m365", "google" or, for a CalDAV account, anything else.
    property string kind
    // The Google connection's or CalDAV account's id; empty for "m365".
    property string accountId

    implicitWidth: row.implicitWidth
    implicitHeight: 26

    CalendarAvailabilityToggleModel {
        id: toggleModel
        kind: root.kind
        accountId: root.accountId
    }

    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    ToolTip.visible: hover.hovered
    ToolTip.delay: Theme.tooltipDelayMs
    ToolTip.text: Tr.t("account_use_for_availability_hint", Tr.isGerman)

    Row {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        UiSwitch {
            objectName: "availabilitySwitch"
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: 38
            implicitHeight: 22
            checked: toggleModel.checked
            Accessible.role: Accessible.CheckBox
            Accessible.name: label.text
            Accessible.checked: toggleModel.checked
            Keys.onReturnPressed: toggleModel.toggle(!toggleModel.checked)
            Keys.onEnterPressed: toggleModel.toggle(!toggleModel.checked)
            onToggled: value => toggleModel.toggle(value)
        }
        Text {
            id: label
            objectName: "availabilityLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: Tr.t("account_use_for_availability", Tr.isGerman)
            font: Theme.labelSmall
            color: Theme.textMuted
            // The switch takes its own taps; the label stands for the rest of the row.
            TapHandler { onTapped: toggleModel.flip() }
        }
    }
}
