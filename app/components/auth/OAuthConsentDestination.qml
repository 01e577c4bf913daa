import QtQuick
import Kirt

// Where a client's access goes: the short form of its redirect address, selectable for
// copying, and how far the app can vouch for it (known assistant, a program on this computer,
// or unknown; the last one framed and told in the danger colour).
Rectangle {
    id: root

    property string label
    // "known", "local" or "unknown".
    property string trust: "local"

    // The row under the address for each trust: its icon, the icon's colour and the text's.
    readonly property var _look: ({
        known: { icon: "shield_check", iconColor: Theme.success, textColor: Theme.textMuted, border: Theme.divider },
        local: { icon: "monitor", iconColor: Theme.textMuted, textColor: Theme.textMuted, border: Theme.divider },
        unknown: { icon: "triangle_alert", iconColor: Theme.danger, textColor: Theme.danger, border: Theme.danger }
    })[root.trust]

    implicitHeight: column.implicitHeight
    radius: 12
    color: "transparent"
    border.width: 1
    border.color: root._look.border

    Column {
        id: column
        width: parent.width
        padding: 14
        spacing: 6
        readonly property real inner: width - 2 * padding

        Text {
            width: column.inner
            text: Tr.t("oauth_consent_dest_label", Tr.isGerman)
            wrapMode: Text.WordWrap
            font: Theme.bodySmall
            color: Theme.textMuted
        }
        TextEdit {
            objectName: "destinationLabel"
            width: column.inner
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.WrapAnywhere
            text: root.label
            font: Theme.styled(Theme.titleLarge, { weight: 600 })
            color: Theme.textPrimary
            selectionColor: Theme.alpha(Theme.primaryAccent, 0.35)
            selectedTextColor: Theme.textPrimary
        }
        Row {
            width: column.inner
            spacing: 8
            UiIcon {
                id: trustIcon
                size: 16
                glyph: KirtIcons.tagIcon(root._look.icon)
                color: root._look.iconColor
            }
            Text {
                objectName: "destinationTrustText"
                width: parent.width - trustIcon.width - parent.spacing
                text: Tr.t("oauth_consent_dest_" + root.trust, Tr.isGerman)
                wrapMode: Text.WordWrap
                font: Theme.bodySmall
                color: root._look.textColor
            }
        }
    }
}
