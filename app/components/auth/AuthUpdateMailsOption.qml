import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The sign-up choice of occasional e-mails about what is new: a tap anywhere on the row, or on
// the box itself, changes it.
UiHoverSurface {
    id: root

    property bool checked: false
    property bool isGerman: true
    signal toggled(bool value)

    radius: 8
    horizontalPadding: 0
    verticalPadding: 4
    alignment: Qt.AlignLeft | Qt.AlignVCenter
    tapAction: () => root.toggled(!root.checked)

    Row {
        width: root.availableWidth
        spacing: 8

        CheckBox {
            id: box
            objectName: "updateMailsBox"
            width: 32
            height: 24
            padding: 0
            checked: root.checked
            onToggled: root.toggled(box.checked)
            indicator: Rectangle {
                x: (box.width - width) / 2
                y: (box.height - height) / 2
                width: 18
                height: 18
                radius: 4
                color: box.checked ? Theme.primaryAccent : "transparent"
                border.width: box.checked ? 0 : 2
                border.color: Theme.textMuted
                UiIcon {
                    anchors.centerIn: parent
                    visible: box.checked
                    size: 14
                    glyph: KirtIcons.tagIcon("check")
                    color: Theme.onPrimaryButton
                }
            }
            contentItem: Item {}
        }

        Column {
            width: parent.width - box.width - parent.spacing
            spacing: 2
            Text {
                objectName: "updateMailsText"
                width: parent.width
                text: Tr.t("auth_update_mails_checkbox", root.isGerman)
                wrapMode: Text.WordWrap
                font: Theme.bodyMedium
                color: Theme.textPrimary
            }
            Text {
                width: parent.width
                text: Tr.t("auth_update_mails_hint", root.isGerman)
                wrapMode: Text.WordWrap
                font: Theme.bodySmall
                color: Theme.textMuted
            }
        }
    }
}
