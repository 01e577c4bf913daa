import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kirt

// A description in a larger field. Every change goes straight to the field that opened it
// (`owner`), so the small field follows the large one while it is open.
UiCenteredDialog {
    id: root

    property RichDescriptionFieldModel owner: null
    property string value
    property string result

    shown: true
    wantedWidth: 720
    onDismissed: root.shown = false

    Item {
        implicitHeight: 560

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 20
            spacing: 8

            RowLayout {
                Layout.fillWidth: true
                Text {
                    Layout.fillWidth: true
                    text: Tr.t("create_node_description_notes", Tr.isGerman)
                    font: Theme.styled(Theme.labelMedium, { weight: 600, letterSpacing: 0.1 })
                    color: root.owner ? root.owner.mutedColor : Theme.textMuted
                }
                UiHoverIconButton {
                    id: closeButton
                    objectName: "expandedClose"
                    icon: "\ue1b2" // x
                    size: 16
                    color: root.owner ? root.owner.mutedColor : Theme.textMuted
                    semanticLabel: Tr.t("desc_done", Tr.isGerman)
                    tapAction: () => root.shown = false
                    ToolTip.visible: closeButton.hovered
                    ToolTip.delay: Theme.tooltipDelayMs
                    ToolTip.text: Tr.t("desc_done", Tr.isGerman)
                }
            }

            RichDescriptionField {
                objectName: "expandedField"
                Layout.fillWidth: true
                Layout.fillHeight: true
                value: root.value
                minLines: 5
                fontSize: 15
                expands: true
                allowExpand: false
                startEditing: true
                framed: true
                onEdited: text => root.owner.expandedTextEdited(text)
            }
        }
    }
}
