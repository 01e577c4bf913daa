import QtQuick
import QtQuick.Layouts
import Kirt

// The UI scale: a slider that applies each stop at once, and four preset chips.
SettingsCardFrame {
    id: root

    SettingsDesignModel { id: design }

    icon: "\ue2ec" // scaling
    iconColor: design.cardPrimary
    title: design.texts.settings_scale_title ?? ""
    trailing: Component {
        Rectangle {
            objectName: "scaleChip"
            implicitWidth: scaleLabel.implicitWidth + 16
            implicitHeight: scaleLabel.implicitHeight + 6
            radius: Theme.radiusPill
            color: Theme.alpha(design.cardPrimary, 0.12)

            Text {
                id: scaleLabel
                objectName: "scaleText"
                anchors.centerIn: parent
                text: design.scaleText
                font: Theme.styled(Theme.labelMedium, { weight: 600 })
                color: design.cardPrimary
            }
        }
    }

    UiSlider {
        id: slider
        objectName: "scaleSlider"
        Layout.fillWidth: true
        from: design.sliderFrom
        to: design.sliderTo
        stepSize: design.sliderStep
        value: design.sliderValue
        color: design.cardPrimary
        trackAlpha: design.sliderTrackAlpha
        valueLabel: design.scaleText
        onMoved: design.moveScale(slider.value)
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        Repeater {
            model: design.scaleChips

            SettingsChoiceTile {
                id: chip
                required property var modelData
                required property int index

                objectName: "scalePreset_" + chip.index
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                implicitHeight: 36
                horizontalPadding: 6
                alignment: Qt.AlignCenter
                selected: chip.modelData.selected
                selectedColor: design.selectedFill
                tileFill: design.tileFill
                tapAction: () => design.pickScaleChip(chip.index)

                Text {
                    width: chip.availableWidth
                    horizontalAlignment: Text.AlignHCenter
                    text: chip.modelData.label
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: Theme.styled(Theme.labelMedium, { weight: chip.modelData.selected ? 700 : 500 })
                    color: chip.modelData.selected ? Theme.textPrimary : Theme.textMuted
                }
            }
        }
    }
}
