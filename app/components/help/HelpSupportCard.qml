import QtQuick
import Kirt

// The hub's support card: the support web site, and a mail to the support address with a
// button that copies the address.
UiHelpCard {
    id: root

    property string supportSite
    property string supportEmail
    property bool copied: false
    property string copyLabel
    property string copyIcon

    signal openSite()
    signal sendMail()
    signal copyEmail()

    icon: "\ue101" // life-buoy
    title: Tr.t("help_support_title", Tr.isGerman)
    subtitle: Tr.t("help_support_desc", Tr.isGerman)

    UiHelpRow {
        objectName: "helpSupportWeb"
        icon: "\ue0e8" // globe
        title: Tr.t("help_support_web_title", Tr.isGerman)
        subtitle: root.supportSite
        trailingIcon: "\ue0b9" // external-link
        tapAction: () => root.openSite()
    }
    UiHelpRow {
        objectName: "helpSupportMail"
        icon: "\ue10f" // mail
        title: Tr.t("help_support_email_title", Tr.isGerman)
        subtitle: root.supportEmail
        tapAction: () => root.sendMail()
        trailing: Row {
            spacing: 8

            UiHoverSurface {
                objectName: "helpSupportCopy"
                anchors.verticalCenter: parent.verticalCenter
                verticalPadding: 4
                tapAction: () => root.copyEmail()

                Row {
                    spacing: 4
                    UiIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        glyph: root.copyIcon
                        size: 14
                        color: root.copied ? Theme.success : Theme.textMuted
                    }
                    Text {
                        objectName: "helpSupportCopyLabel"
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.copyLabel
                        font: Theme.styled(Theme.bodySmall, { weight: 600 })
                        color: root.copied ? Theme.success : Theme.textMuted
                    }
                }
            }
            UiIcon {
                anchors.verticalCenter: parent.verticalCenter
                glyph: "\ue0b9" // external-link
                size: 16
                color: Theme.textMuted
            }
        }
    }
}
