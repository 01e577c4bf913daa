import QtQuick
import QtQuick.Layouts
import Kirt

// The design page: the appearance cards, then a row that restores the default appearance.
ColumnLayout {
    id: root

    spacing: 18

    SettingsDesignModel { id: design }

    SettingsThemePaletteCard {
        objectName: "paletteCard"
        Layout.fillWidth: true
    }
    SettingsVividColorsCard {
        objectName: "vividCard"
        Layout.fillWidth: true
    }
    SettingsFontCard {
        objectName: "fontCard"
        Layout.fillWidth: true
    }
    SettingsBackgroundStyleCard {
        objectName: "backgroundCard"
        Layout.fillWidth: true
    }
    SettingsGlowCard {
        objectName: "glowCard"
        Layout.fillWidth: true
    }
    SettingsTileTintCard {
        objectName: "tileTintCard"
        Layout.fillWidth: true
    }
    SettingsScaleCard {
        objectName: "scaleCard"
        Layout.fillWidth: true
    }

    Rectangle {
        objectName: "resetRow"
        Layout.fillWidth: true
        implicitHeight: resetLine.implicitHeight + 2 * 16
        radius: Theme.radiusCard
        color: Theme.card
        border.width: 1
        border.color: Theme.divider

        RowLayout {
            id: resetLine
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 12

            Rectangle {
                implicitWidth: 36
                implicitHeight: 36
                radius: 10
                color: Theme.alpha(Theme.primary, 0.12)

                UiIcon {
                    anchors.centerIn: parent
                    glyph: "\ue148" // rotate_ccw
                    size: 18
                    color: Theme.primary
                }
            }
            Text {
                objectName: "resetTitle"
                Layout.fillWidth: true
                text: design.resetTitle
                wrapMode: Text.Wrap
                font: Theme.styled(Theme.bodyMedium, { weight: 600 })
                color: Theme.textPrimary
            }
            UiOutlinedButton {
                objectName: "resetButton"
                label: design.texts.design_reset_appearance ?? ""
                leadingIcon: "\ue148" // rotate_ccw
                color: Theme.primary
                borderAlpha: 0.4
                spinning: design.resetting
                enabled: !design.resetting
                tapAction: () => design.reset()
            }
        }
    }
}
