import QtQuick
import Kirt

// What the account and calendar settings show a guest instead of their content: why an account
// is needed there, and the way to create one.
Rectangle {
    id: root

    // The text key of the body: "guest_settings_body" or "guest_calendar_body".
    property string bodyKey: "guest_settings_body"
    signal createAccount()

    implicitHeight: column.implicitHeight + 32
    radius: 12
    color: Theme.card
    border.width: 1
    border.color: Theme.divider

    Column {
        id: column
        x: 16
        y: 16
        width: root.width - 32
        spacing: 10

        Row {
            spacing: 8
            UiIcon {
                anchors.verticalCenter: parent.verticalCenter
                glyph: KirtIcons.tagIcon("sparkles")
                size: 18
                color: Theme.primaryAccent
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: Tr.t("guest_banner_title", Tr.isGerman)
                font: Theme.styled(Theme.bodyMedium, { weight: 600 })
                color: Theme.textPrimary
            }
        }
        Text {
            objectName: "guestCardBody"
            width: column.width
            text: Tr.t(root.bodyKey, Tr.isGerman)
            wrapMode: Text.WordWrap
            lineHeight: 1.45
            font: Theme.bodyMedium
            color: Theme.textMuted
        }
        UiFilledButton {
            objectName: "guestCardCreate"
            fillColor: Theme.primaryAccent
            leadingIcon: "\ue1a2"
            leadingIconSize: 16
            label: Tr.t("guest_banner_create_account", Tr.isGerman)
            tapAction: () => root.createAccount()
        }
    }
}
