import QtQuick
import QtQuick.Layouts
import Kirt

// The general settings page: the interface language, then the cards of the user's working
// preferences. A guest has no update-mail card.
ColumnLayout {
    id: root

    spacing: 16

    SettingsGeneralModel { id: general }

    SettingsCardFrame {
        objectName: "languageCard"
        Layout.fillWidth: true
        icon: "\ue0fe" // languages
        title: general.texts.settings_general_language ?? ""

        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            Repeater {
                model: general.languageTiles

                UiHoverSurface {
                    id: tile
                    required property var modelData

                    objectName: "languageTile_" + tile.modelData.value
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    implicitHeight: 56
                    radius: Theme.radiusControl
                    horizontalPadding: 14
                    alignment: Qt.AlignLeft | Qt.AlignVCenter
                    selected: tile.modelData.selected
                    selectedColor: general.selectedFill
                    tapAction: () => general.pickLanguage(tile.modelData.value)

                    background: Rectangle {
                        radius: Theme.radiusControl
                        color: tile.modelData.selected ? general.selectedFill : tile.hovered ? Theme.hoverFill : Theme.alpha(Theme.textPrimary, 0.03)
                        border.width: tile.visualFocus ? 1.5 : 0
                        border.color: Theme.primaryAccent
                    }

                    RowLayout {
                        width: tile.availableWidth
                        spacing: 12

                        Text {
                            text: tile.modelData.code
                            font: Theme.styled(Theme.titleSmall, { weight: 700 })
                            color: Theme.textMuted
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0
                            Text {
                                Layout.fillWidth: true
                                text: tile.modelData.name
                                elide: Text.ElideRight
                                font: Theme.styled(Theme.bodyMedium, { weight: 600 })
                                color: Theme.textPrimary
                            }
                            Text {
                                Layout.fillWidth: true
                                text: tile.modelData.second
                                elide: Text.ElideRight
                                font: Theme.bodySmall
                                color: Theme.textMuted
                            }
                        }
                        Rectangle {
                            objectName: "tileMark"
                            implicitWidth: 20
                            implicitHeight: 20
                            radius: 10
                            color: tile.modelData.selected ? Theme.primaryAccent : Theme.alpha(Theme.primaryAccent, 0)
                            UiIcon {
                                anchors.centerIn: parent
                                glyph: tile.modelData.selected ? "\ue06c" : "\ue076" // check, circle
                                size: tile.modelData.selected ? 14 : 20
                                color: tile.modelData.selected ? Theme.onPrimaryButton : Theme.alpha(Theme.textMuted, 0.6)
                            }
                        }
                    }
                }
            }
        }
    }

    SettingsWorkHoursCard {
        objectName: "workHoursCard"
        Layout.fillWidth: true
    }
    SettingsEmailNotifyCard {
        objectName: "emailNotifyCard"
        Layout.fillWidth: true
    }
    SettingsUpdateMailsCard {
        objectName: "updateMailsCard"
        Layout.fillWidth: true
        visible: general.showUpdateMailsCard
    }
    SettingsShortcutCard {
        objectName: "shortcutCard"
        Layout.fillWidth: true
    }
}
