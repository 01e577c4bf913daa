import QtQuick
import QtQuick.Layouts
import Kirt

// Above the board while the first run's example tasks are still there: what they are, and
// whether to keep them or delete them. Without them it takes no room.
Item {
    id: root

    readonly property alias model: banner

    DemoBannerModel {
        id: banner
        objectName: "demoBannerModel"
    }

    visible: banner.active
    implicitHeight: banner.active ? box.implicitHeight : 0

    Rectangle {
        id: box
        objectName: "demoBanner"
        width: root.width
        implicitHeight: row.implicitHeight + 16
        height: implicitHeight
        radius: 12
        color: Theme.alpha(Theme.card, Theme.isDarkMode ? 0.85 : 0.9)
        border.width: 1
        border.color: Theme.alpha(Theme.primaryAccent, 0.4)

        RowLayout {
            id: row
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 16
            anchors.rightMargin: 8
            spacing: 0

            UiIcon {
                glyph: KirtIcons.tagIcon("sparkles")
                size: 16
                color: Theme.primaryAccent
            }
            Column {
                Layout.fillWidth: true
                Layout.leftMargin: 8
                spacing: 2
                Text {
                    width: parent.width
                    text: Tr.t("demo_banner_title", Tr.isGerman)
                    elide: Text.ElideRight
                    font: Theme.styled(Theme.bodySmall, { weight: 600 })
                    color: Theme.textPrimary
                }
                Text {
                    width: parent.width
                    text: Tr.t("demo_banner_body", Tr.isGerman)
                    wrapMode: Text.WordWrap
                    lineHeight: 1.4
                    font: Theme.labelSmall
                    color: Theme.textMuted
                }
            }
            DialogTextButton {
                objectName: "demoBannerKeep"
                Layout.leftMargin: 12
                label: Tr.t("demo_banner_keep", Tr.isGerman)
                tapAction: () => banner.keep()
            }
            UiFilledButton {
                objectName: "demoBannerDelete"
                Layout.leftMargin: 4
                horizontalPadding: 16
                verticalPadding: 8
                fillColor: Theme.primaryAccent
                leadingIcon: "\ue18e" // trash_2
                leadingIconSize: 14
                label: Tr.t("demo_banner_delete", Tr.isGerman)
                tapAction: () => banner.clear()
            }
        }
    }
}
