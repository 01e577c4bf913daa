import QtQuick
import QtQuick.Layouts
import Kirt

// The background style: the app's page, surface and card colours.
SettingsCardFrame {
    id: root

    SettingsDesignModel { id: design }

    icon: "\ue44b" // wallpaper
    iconColor: design.cardPrimary
    title: design.texts.settings_background_style_background_style ?? ""

    GridLayout {
        Layout.fillWidth: true
        columns: 2
        columnSpacing: 10
        rowSpacing: 10

        Repeater {
            model: design.backgroundTiles

            SettingsChoiceTile {
                id: tile
                required property var modelData

                objectName: "backgroundTile_" + tile.modelData.id
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                implicitHeight: 64
                selected: tile.modelData.selected
                selectedColor: design.selectedFill
                tileFill: design.tileFill
                tapAction: () => design.pickBackground(tile.modelData.id)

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
                        spacing: 2

                        Text {
                            width: parent.width
                            text: tile.modelData.title
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font: Theme.styled(Theme.bodyMedium, { weight: 600 })
                            color: Theme.textPrimary
                        }
                        Text {
                            width: parent.width
                            text: tile.modelData.description
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font: Theme.bodySmall
                            color: Theme.textMuted
                        }
                    }
                }
            }
        }
    }
}
