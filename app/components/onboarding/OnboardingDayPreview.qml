import QtQuick
import Kirt

// A fixed example of how the calendar shapes a working day: free time between meetings, and
// which tasks still fit.
Rectangle {
    id: root

    implicitHeight: column.implicitHeight + 24
    radius: 12
    color: Theme.page
    border.width: 1
    border.color: Theme.divider

    DayPreviewModel {
        id: preview
        width: column.width
    }

    Column {
        id: column
        x: 16
        y: 12
        width: root.width - 32
        spacing: 0

        Item {
            width: column.width
            height: freeText.implicitHeight
            Text {
                id: freeText
                objectName: "previewFree"
                text: Tr.t("onboarding_preview_free", Tr.isGerman)
                font: Theme.styled(Theme.bodyMedium, { weight: 600 })
                color: Theme.textPrimary
            }
            Text {
                anchors.right: parent.right
                anchors.verticalCenter: freeText.verticalCenter
                text: Tr.t("onboarding_preview_example", Tr.isGerman)
                font: Theme.labelSmall
                color: Theme.textMuted
            }
        }
        Item { width: 1; height: 8 }
        Item {
            objectName: "previewStrip"
            width: column.width
            height: 26
            Repeater {
                model: preview.blocks
                delegate: Rectangle {
                    required property var modelData
                    x: modelData.x
                    width: modelData.width
                    height: 26
                    radius: 4
                    color: modelData.free ? Theme.alpha(Theme.primaryAccent, 0.22) : Theme.alpha(Theme.textMuted, 0.16)
                    border.width: modelData.free ? 1 : 0
                    border.color: Theme.alpha(Theme.primaryAccent, 0.7)
                    UiIcon {
                        anchors.centerIn: parent
                        visible: !modelData.free
                        glyph: KirtIcons.tagIcon("users")
                        size: 12
                        color: Theme.alpha(Theme.textMuted, 0.7)
                    }
                }
            }
        }
        Item { width: 1; height: 4 }
        Item {
            width: column.width
            height: startText.implicitHeight
            Text {
                id: startText
                text: "9:00"
                font: Theme.labelSmall
                color: Theme.textMuted
            }
            Text {
                anchors.right: parent.right
                text: "17:00"
                font: Theme.labelSmall
                color: Theme.textMuted
            }
        }
        Item { width: 1; height: 8 }
        Row {
            spacing: 6
            UiIcon {
                anchors.verticalCenter: parent.verticalCenter
                glyph: KirtIcons.tagIcon("circle_check")
                size: 14
                color: Theme.success
            }
            Text {
                text: Tr.t("onboarding_preview_fits", Tr.isGerman)
                font: Theme.bodySmall
                color: Theme.textPrimary
            }
        }
        Item { width: 1; height: 4 }
        Row {
            spacing: 6
            UiIcon {
                anchors.verticalCenter: parent.verticalCenter
                glyph: KirtIcons.tagIcon("clock")
                size: 14
                color: Theme.textMuted
            }
            Text {
                text: Tr.t("onboarding_preview_fits_not", Tr.isGerman)
                font: Theme.bodySmall
                color: Theme.textMuted
            }
        }
    }
}
