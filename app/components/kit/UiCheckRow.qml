import QtQuick
import QtQuick.Controls.Basic
import Kirt

// A choice with its box in front: a title and an optional smaller hint under it. A tap anywhere
// on the row, on the box itself, or Space and Enter while it has the focus, asks for the other
// value through `toggled`; the owner decides and sets `checked`.
UiHoverSurface {
    id: root

    property bool checked: false
    property string title
    property string hint
    // Names of the box and the title, for finding them in tests and the state report.
    property string boxName: "checkBox"
    property string titleName: "checkTitle"
    signal toggled(bool value)

    radius: 8
    horizontalPadding: 0
    verticalPadding: 4
    alignment: Qt.AlignLeft | Qt.AlignVCenter
    tapAction: () => root.toggled(!root.checked)
    opacity: root.enabled ? 1 : 0.6

    Row {
        width: root.availableWidth
        spacing: 8

        CheckBox {
            id: box
            objectName: root.boxName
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
                objectName: root.titleName
                width: parent.width
                text: root.title
                wrapMode: Text.WordWrap
                font: Theme.bodyMedium
                color: Theme.textPrimary
            }
            Text {
                width: parent.width
                visible: root.hint.length > 0
                text: root.hint
                wrapMode: Text.WordWrap
                font: Theme.bodySmall
                color: Theme.textMuted
            }
        }
    }
}
