import QtQuick
import QtQuick.Layouts
import Kirt

// The board's question whether the user wants an occasional mail about what is new; it takes
// no room once answered or while the question is not open.
Item {
    id: root

    UpdateMailsBannerModel {
        id: banner
        objectName: "updateMailsBannerModel"
    }

    visible: banner.shown
    implicitWidth: 640
    implicitHeight: banner.shown ? card.implicitHeight : 0

    Rectangle {
        id: card
        objectName: "updateMailsCard"
        width: root.width
        implicitHeight: row.implicitHeight + 24
        radius: Theme.radiusCard
        color: Theme.card
        border.width: 1
        border.color: Theme.alpha(Theme.primaryAccent, 0.4)

        RowLayout {
            id: row
            x: 16
            y: 12
            width: card.width - 32
            spacing: 12

            UiIcon {
                Layout.alignment: Qt.AlignVCenter
                glyph: "\ue10f" // mail
                size: 18
                color: Theme.primaryAccent
            }
            Column {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                spacing: 2
                Text {
                    objectName: "updateMailsTitle"
                    width: parent.width
                    text: Tr.t("banner_update_mails_title", Tr.isGerman)
                    wrapMode: Text.Wrap
                    font: Theme.styled(Theme.labelMedium, { weight: 600 })
                    color: Theme.textPrimary
                }
                Text {
                    width: parent.width
                    text: Tr.t("banner_update_mails_body", Tr.isGerman)
                    wrapMode: Text.Wrap
                    font: Theme.bodySmall
                    color: Theme.textMuted
                }
            }
            DialogTextButton {
                objectName: "updateMailsNo"
                Layout.alignment: Qt.AlignVCenter
                label: Tr.t("banner_update_mails_no", Tr.isGerman)
                textColor: Theme.textMuted
                tapAction: () => banner.answer(false)
            }
            UiFilledButton {
                objectName: "updateMailsYes"
                Layout.alignment: Qt.AlignVCenter
                label: Tr.t("banner_update_mails_yes", Tr.isGerman)
                fillColor: Theme.primaryAccent
                textColor: "white"
                tapAction: () => banner.answer(true)
            }
        }
    }
}
