import QtQuick
import QtQuick.Layouts
import Kirt

// Light or dark mode, the accent colour from the swatches, and the greyscale preset.
SettingsCardFrame {
    id: root

    SettingsDesignModel { id: design }

    icon: "\ue1dd" // palette
    title: design.texts.settings_theme_palette_color_settings ?? ""
    trailing: Component {
        Rectangle {
            objectName: "paletteDot"
            implicitWidth: 14
            implicitHeight: 14
            radius: 7
            color: design.headerDotColor
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 12

        Rectangle {
            objectName: "modeIconBox"
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: 36
            implicitHeight: 36
            radius: 10
            color: design.accentFill
            UiColorBehavior on color {}

            UiIcon {
                objectName: "modeIcon"
                anchors.centerIn: parent
                glyph: design.dark ? "\ue11e" : "\ue178" // moon, sun
                size: 18
                color: design.primaryAccent
            }
        }
        SettingsSwitchRow {
            objectName: "modeRow"
            Layout.fillWidth: true
            title: design.texts.settings_theme_palette_mode_light_dark ?? ""
            description: design.texts.settings_theme_palette_switch_between_light_dark ?? ""
            checked: design.dark
            onToggled: (value) => design.setDark(value)
        }
    }

    Text {
        Layout.fillWidth: true
        Layout.topMargin: 4
        text: design.texts.settings_theme_palette_select_seed_color ?? ""
        wrapMode: Text.Wrap
        font: Theme.styled(Theme.bodyMedium, { weight: 600 })
        color: Theme.textPrimary
    }

    UiColorSwatchPicker {
        objectName: "accentSwatches"
        Layout.fillWidth: true
        colors: design.accentSwatches
        selected: design.selectedAccent
        diameter: 32
        markWidth: 2.5
        spacing: 10
        chooseAction: hex => design.pickAccent(hex)
    }

    UiHoverSurface {
        id: greyTile
        objectName: "grayscaleTile"
        Layout.fillWidth: true
        implicitHeight: greyRow.implicitHeight + 20
        radius: Theme.radiusControl
        horizontalPadding: 12
        alignment: Qt.AlignLeft | Qt.AlignVCenter
        selected: design.grayscale
        selectedColor: design.selectedFill
        tapAction: () => design.pickGrayscale()

        background: Rectangle {
            radius: Theme.radiusControl
            color: greyTile.selected ? design.selectedFill : greyTile.hovered ? Theme.hoverFill : design.tileFill
            border.width: greyTile.visualFocus ? 1.5 : 1
            border.color: greyTile.visualFocus ? Theme.primaryAccent : Theme.divider
            UiColorBehavior on color {}
        }

        RowLayout {
            id: greyRow
            width: greyTile.availableWidth
            spacing: 12

            Rectangle {
                objectName: "grayscaleBadge"
                implicitWidth: 36
                implicitHeight: 36
                radius: 18
                color: design.grayscaleBadgeColor

                UiIcon {
                    anchors.centerIn: parent
                    glyph: "\ue09d" // contrast
                    size: 18
                    color: "white"
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2

                Flow {
                    Layout.fillWidth: true
                    spacing: 8

                    Text {
                        text: design.texts.settings_theme_palette_minimalist_monochrome_greyscale ?? ""
                        font: Theme.styled(Theme.bodyMedium, { weight: 600 })
                        color: Theme.textPrimary
                    }
                    Rectangle {
                        objectName: "focusChip"
                        implicitWidth: focusLabel.implicitWidth + 12
                        implicitHeight: focusLabel.implicitHeight + 4
                        radius: Theme.radiusControl
                        color: Theme.alpha(Theme.textMuted, 0.14)

                        Text {
                            id: focusLabel
                            anchors.centerIn: parent
                            text: design.texts.settings_theme_palette_focus_mode ?? ""
                            font: Theme.styled(Theme.labelSmall, { weight: 600 })
                            color: Theme.textMuted
                        }
                    }
                }
                Text {
                    Layout.fillWidth: true
                    text: design.texts.settings_theme_palette_zero_color_distraction_grayscale ?? ""
                    wrapMode: Text.Wrap
                    font: Theme.bodySmall
                    color: Theme.textMuted
                }
            }
            SettingsChoiceMark {
                objectName: "grayscaleMark"
                selected: design.grayscale
                color: design.primaryAccent
            }
        }
    }
}
