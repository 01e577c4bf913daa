import QtQuick
import QtQuick.Layouts
import Kirt

// A strip under the top bar that tells a guest the board is kept only with an account. For an
// account it takes no room at all.
Item {
    id: root

    signal createAccount()

    GuestSessionModel {
        id: session
        objectName: "guestSession"
    }

    visible: session.guest
    implicitHeight: session.guest ? box.height + 8 : 0

    Rectangle {
        id: box
        objectName: "guestBanner"
        x: 20
        y: 8
        width: root.width - 40
        height: row.implicitHeight + 16
        radius: 12
        color: Theme.alpha(Theme.primaryAccent, 0.08)

        RowLayout {
            id: row
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 16
            anchors.rightMargin: 8
            spacing: 10

            UiIcon {
                glyph: KirtIcons.tagIcon("sparkles")
                size: 16
                color: Theme.primaryAccent
            }
            Text {
                objectName: "guestBannerText"
                Layout.fillWidth: true
                textFormat: Text.StyledText
                wrapMode: Text.WordWrap
                lineHeight: 1.4
                // Both parts are our own texts; the markup only sets their weight and colour.
                text: "<b>" + Tr.t("guest_banner_title", Tr.isGerman) + "</b>&nbsp;&nbsp;<font color=\""
                      + Theme.textMuted + "\">" + Tr.t("guest_banner_body", Tr.isGerman) + "</font>"
                font: Theme.bodySmall
                color: Theme.textPrimary
            }
            UiFilledButton {
                objectName: "guestBannerCreate"
                horizontalPadding: 16
                verticalPadding: 8
                fillColor: Theme.primaryAccent
                leadingIcon: "\ue1a2"
                leadingIconSize: 14
                label: Tr.t("guest_banner_create_account", Tr.isGerman)
                tapAction: () => root.createAccount()
            }
        }
    }
}
