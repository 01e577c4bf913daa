import QtQuick
import Kirt

// The relation of a new link between two nodes: related, blocks or waits for, with the
// explanation of the chosen kind beneath. It keeps the kind chosen last; its caller is told of
// every tap.
Item {
    id: root

    property string initialType: "related"
    property var changeAction: null
    property string selectedType: root.initialType

    implicitWidth: 360
    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: root.width
        spacing: 8

        Flow {
            width: root.width
            spacing: 6

            Repeater {
                model: UiKitRules.relationKinds()

                UiHoverSurface {
                    id: chip
                    required property string modelData
                    readonly property bool chosen: chip.modelData === root.selectedType
                    objectName: "relation_" + chip.modelData
                    radius: height / 2
                    horizontalPadding: 8
                    verticalPadding: 4
                    selected: chip.chosen
                    tapAction: () => {
                        root.selectedType = chip.modelData;
                        if (root.changeAction)
                            root.changeAction(chip.modelData);
                    }
                    background: Rectangle {
                        radius: height / 2
                        color: chip.fillColor
                        border.width: chip.focusHighlight ? 1.5 : chip.chosen ? 0 : 1
                        border.color: chip.focusHighlight ? Theme.primaryAccent : Theme.alpha(Theme.textMuted, 0.35)
                    }

                    Row {
                        spacing: 4
                        UiIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            glyph: UiKitRules.relationIcon(chip.modelData)
                            size: 14
                            color: chip.chosen ? Theme.textPrimary : Theme.textMuted
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: Tr.t("relation_" + chip.modelData, Tr.isGerman)
                            font: Theme.styled(Theme.labelMedium, { weight: 600 })
                            color: Theme.textPrimary
                        }
                    }
                }
            }
        }

        Text {
            objectName: "relationHint"
            width: root.width
            text: Tr.t("relation_" + root.selectedType + "_hint", Tr.isGerman)
            wrapMode: Text.Wrap
            lineHeight: 1.35
            font: Theme.bodySmall
            color: Theme.textMuted
        }
    }
}
