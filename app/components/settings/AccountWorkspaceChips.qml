import QtQuick
import QtQuick.Controls.Basic
import Kirt

// Under one account on the mail and calendar pages: "Visible in:" and a chip per workspace,
// filled where the workspace shows the account. A tap flips it; the last workspace that shows
// the account is locked and says why. Nothing shows with fewer than two workspaces.
Flow {
    id: root

    property string accountKind
    property string accountId
    property var calendar: null
    readonly property AccountWorkspaceChipsModel model: chipsModel

    AccountWorkspaceChipsModel {
        id: chipsModel
        accountKind: root.accountKind
        accountId: root.accountId
        calendar: root.calendar
    }

    visible: chipsModel.hasChips
    spacing: 6

    Text {
        objectName: "chipsLabel"
        height: 26
        verticalAlignment: Text.AlignVCenter
        text: chipsModel.label
        font: Theme.labelSmall
        color: Theme.textMuted
    }

    Repeater {
        model: chipsModel.chips

        UiHoverSurface {
            id: chip
            required property var modelData
            required property int index

            objectName: "workspaceChip_" + chip.index
            readonly property bool shown: chip.modelData.shown
            readonly property bool locked: chip.modelData.locked
            implicitHeight: 26
            horizontalPadding: 10
            radius: 13
            selected: chip.shown
            tapAction: chip.locked ? null : () => chipsModel.tap(chip.modelData.id)

            background: Rectangle {
                radius: 13
                color: chip.shown ? Theme.selectedFill : chip.hovered && !chip.locked ? Theme.hoverFill : "transparent"
                border.width: chip.visualFocus ? 1.5 : chip.shown ? 0 : 1
                border.color: chip.visualFocus ? Theme.primaryAccent : Theme.divider
                Behavior on color { ColorAnimation { duration: 120 } }
                Behavior on border.width { NumberAnimation { duration: 120 } }
            }

            Row {
                spacing: 4
                UiIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: chip.shown ? "\ue06c" : "\ue13d" // check, plus
                    size: 12
                    color: chip.shown ? chip.modelData.color : Theme.textMuted
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: chip.modelData.name
                    font: Theme.styled(Theme.labelSmall, { weight: chip.shown ? 600 : 500 })
                    color: chip.shown ? chip.modelData.color : Theme.textMuted
                }
            }

            ToolTip.visible: chip.hovered && chip.modelData.tooltip.length > 0
            ToolTip.delay: Theme.tooltipDelayMs
            ToolTip.text: chip.modelData.tooltip
        }
    }
}
