import QtQuick
import QtQuick.Layouts
import Kirt

// The font family of the whole app: nine families, each tile drawn in its own face.
SettingsCardFrame {
    id: root

    SettingsDesignModel { id: design }

    icon: "\ue198" // type
    iconColor: design.cardPrimary
    title: design.texts.settings_font_typography_font ?? ""
    trailing: Component {
        Rectangle {
            objectName: "fontChip"
            implicitWidth: chipLabel.implicitWidth + 16
            implicitHeight: chipLabel.implicitHeight + 6
            radius: Theme.radiusPill
            color: Theme.alpha(design.cardPrimary, 0.12)

            Text {
                id: chipLabel
                objectName: "fontChipText"
                property bool showsFamily: true
                anchors.centerIn: parent
                text: design.fontFamily
                font: Theme.styled(Theme.labelMedium, { weight: 600, family: design.fontFamily })
                color: design.cardPrimary
            }
        }
    }

    GridLayout {
        Layout.fillWidth: true
        columns: 2
        columnSpacing: 10
        rowSpacing: 10

        Repeater {
            model: design.fontTiles

            SettingsChoiceTile {
                id: tile
                required property var modelData

                objectName: "fontTile_" + tile.modelData.family
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                implicitHeight: 74
                selected: tile.modelData.selected
                selectedColor: design.selectedFill
                tileFill: design.tileFill
                tapAction: () => design.pickFont(tile.modelData.family)

                Row {
                    width: tile.availableWidth
                    spacing: 12

                    SettingsChoiceMark {
                        anchors.verticalCenter: parent.verticalCenter
                        selected: tile.modelData.selected
                        color: design.primaryAccent
                    }
                    Column {
                        width: parent.width - 32
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 4

                        Text {
                            property bool showsFamily: true
                            width: parent.width
                            text: tile.modelData.family
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font: Theme.styled(Theme.bodyLarge, { weight: 600, family: tile.modelData.family })
                            color: Theme.textPrimary
                        }
                        Row {
                            width: parent.width
                            spacing: 8

                            Rectangle {
                                id: category
                                anchors.verticalCenter: parent.verticalCenter
                                implicitWidth: categoryLabel.implicitWidth + 10
                                implicitHeight: categoryLabel.implicitHeight + 2
                                radius: 4
                                color: Theme.alpha(Theme.textMuted, 0.14)

                                Text {
                                    id: categoryLabel
                                    anchors.centerIn: parent
                                    text: tile.modelData.category
                                    font: Theme.styled(Theme.labelSmall, { weight: 600 })
                                    color: Theme.textMuted
                                }
                            }
                            Text {
                                property bool showsFamily: true
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width - category.width - 8
                                text: tile.modelData.sample
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font: Theme.styled(Theme.bodySmall, { family: tile.modelData.family })
                                color: Theme.textMuted
                            }
                        }
                    }
                }
            }
        }
    }
}
