import QtQuick
import QtQuick.Layouts
import Kirt

// The background glow behind the home screen: how many colour stops, a preview of the gradient,
// which stop the swatches change, the swatches and the curated combinations.
SettingsCardFrame {
    id: root

    SettingsGlowModel {
        id: glow
        objectName: "glowModel"
    }

    icon: "\ue412" // sparkles
    title: glow.texts.settings_glow_background_colors ?? ""
    trailing: glow.count > 0 ? toneBadge : null

    Component {
        id: toneBadge
        Rectangle {
            objectName: "glowBadge"
            implicitWidth: badgeLabel.implicitWidth + 12
            implicitHeight: badgeLabel.implicitHeight + 4
            radius: Theme.radiusPill
            color: Theme.alpha(Theme.primaryAccent, 0.12)

            Text {
                id: badgeLabel
                objectName: "glowBadgeText"
                anchors.centerIn: parent
                text: glow.badge
                font: Theme.styled(Theme.labelSmall, { weight: 600 })
                color: Theme.primaryAccent
            }
        }
    }

    UiSegmentedTrack {
        objectName: "glowCount"
        Layout.fillWidth: true
        expand: true
        values: glow.countValues
        labels: glow.countLabels
        value: glow.count
        changeAction: value => glow.pickCount(value)
    }

    Rectangle {
        objectName: "glowPreview"
        Layout.fillWidth: true
        visible: glow.count > 0
        implicitHeight: 40
        radius: Theme.radiusControl
        border.width: 1
        border.color: Theme.divider
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: glow.previewPositions[0]; color: glow.previewColors[0] }
            GradientStop { position: glow.previewPositions[1]; color: glow.previewColors[1] }
            GradientStop { position: glow.previewPositions[2]; color: glow.previewColors[2] }
            GradientStop { position: glow.previewPositions[3]; color: glow.previewColors[3] }
        }

        // A soft dark copy under the label keeps it readable on light stops.
        Text {
            x: previewLabel.x + 1
            y: previewLabel.y + 1
            text: previewLabel.text
            font: previewLabel.font
            color: Qt.rgba(0, 0, 0, 0.35)
        }
        Text {
            id: previewLabel
            anchors.centerIn: parent
            text: glow.texts.settings_glow_gradient_preview ?? ""
            font: Theme.styled(Theme.labelMedium, { weight: 600 })
            color: "white"
        }
    }

    Text {
        Layout.fillWidth: true
        visible: glow.count > 0
        text: glow.texts.settings_glow_select_tone_configure ?? ""
        wrapMode: Text.Wrap
        font: Theme.styled(Theme.bodySmall, { weight: 600 })
        color: Theme.textMuted
    }

    RowLayout {
        objectName: "glowStops"
        Layout.fillWidth: true
        visible: glow.count > 0
        spacing: 8

        Repeater {
            model: glow.stopTiles

            UiHoverSurface {
                id: stopTile
                required property var modelData

                objectName: "glowStop_" + stopTile.modelData.stop
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                implicitHeight: 36
                selected: stopTile.modelData.selected
                selectedColor: glow.selectedFill
                tapAction: () => glow.pickStop(stopTile.modelData.stop)

                Row {
                    spacing: 8

                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 14
                        height: 14
                        radius: 7
                        color: stopTile.modelData.color
                        border.width: 1
                        border.color: Qt.rgba(1, 1, 1, 0.3)
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: stopTile.modelData.label
                        font: Theme.styled(Theme.labelMedium, { weight: stopTile.modelData.selected ? 600 : 400 })
                        color: Theme.textPrimary
                    }
                }
            }
        }
    }

    UiColorSwatchPicker {
        objectName: "glowSwatches"
        Layout.fillWidth: true
        visible: glow.count > 0
        colors: glow.swatches
        selected: glow.markedSwatch
        diameter: 28
        markWidth: 2.2
        spacing: 8
        chooseAction: hex => glow.pickSwatch(hex)
    }

    Text {
        Layout.fillWidth: true
        Layout.topMargin: 4
        visible: glow.count > 0
        text: glow.texts.settings_glow_curated_color_combinations ?? ""
        wrapMode: Text.Wrap
        font: Theme.styled(Theme.bodySmall, { weight: 600 })
        color: Theme.textMuted
    }

    Flow {
        objectName: "glowCombinations"
        Layout.fillWidth: true
        visible: glow.count > 0
        spacing: 8

        Repeater {
            model: glow.combinations

            UiHoverSurface {
                id: combination
                required property var modelData
                required property int index

                objectName: "glowCombination_" + combination.index
                implicitHeight: 32
                horizontalPadding: 10
                selected: combination.modelData.selected
                selectedColor: glow.selectedFill
                tapAction: () => glow.pickCombination(combination.index)

                background: Rectangle {
                    radius: Theme.radiusPill
                    color: combination.fillColor
                    border.width: combination.visualFocus ? 1.5 : 1
                    border.color: combination.visualFocus ? Theme.primaryAccent : Theme.divider
                }

                Row {
                    spacing: 8

                    Row {
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2

                        Repeater {
                            model: combination.modelData.colors

                            Rectangle {
                                required property color modelData
                                width: 10
                                height: 10
                                radius: 5
                                color: modelData
                            }
                        }
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: combination.modelData.name
                        font: Theme.styled(Theme.labelMedium, { weight: combination.modelData.selected ? 600 : 400 })
                        color: Theme.textPrimary
                    }
                }
            }
        }
    }
}
