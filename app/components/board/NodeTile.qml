import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kirt

// One tile of the board: a root task or goal with its state, effort, progress and dates. A tap
// selects the node, the round toggle completes it (after a short fade) or reopens it, a long
// press on the toggle asks how much is done, the zoom button opens it in the zoom view.
Item {
    id: root

    property BoardGridModel grid: null
    property string nodeId
    readonly property NodeTileModel viewModel: tileModel
    // Set once the tile has shown its spotlight growth, so a later rebuild does not repeat it.
    property bool grown: false

    signal zoom(string nodeId)

    NodeTileModel {
        id: tileModel
        objectName: "tileModel"
        grid: root.grid
        nodeId: root.nodeId
        middleHeight: middle.height
        onCompletingChanged: if (tileModel.completing) completion.start()
    }

    Component.onCompleted: if (tileModel.spotlighted) grow.start(); else root.grown = true

    Item {
        id: body
        objectName: "tileBody"
        anchors.fill: parent
        enabled: !tileModel.completing
        transformOrigin: Item.Center

        NumberAnimation {
            id: grow
            target: body
            property: "scale"
            from: 0.94
            to: 1
            duration: tileModel.spotlightGrowMs
            easing.type: Easing.OutBack
            onFinished: root.grown = true
        }

        ParallelAnimation {
            id: completion
            objectName: "completionFade"
            NumberAnimation { target: body; property: "opacity"; to: 0; duration: tileModel.completionFadeMs; easing.type: Easing.OutCubic }
            NumberAnimation { target: body; property: "scale"; to: 0.9; duration: tileModel.completionFadeMs; easing.type: Easing.OutCubic }
            onFinished: tileModel.finishCompleting()
        }

        Rectangle {
            id: frame
            objectName: "tileFrame"
            anchors.fill: parent
            radius: 12
            color: tileModel.fill
            border.color: tileModel.borderColor
            border.width: tileModel.borderWidth
            clip: true

            // The project tint fades out at 35 % of the height.
            Rectangle {
                visible: tileModel.tintShown
                anchors.fill: parent
                radius: 12
                gradient: Gradient {
                    GradientStop { position: 0; color: tileModel.tintColor }
                    GradientStop { position: 0.35; color: Theme.alpha(tileModel.tintColor, 0) }
                }
            }

            Text {
                objectName: "watermark"
                visible: tileModel.watermarkShown
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                text: tileModel.watermarkText
                font: Theme.styled(Theme.displayLarge, { weight: 600, letterSpacing: -2, scale: tileModel.watermarkSize / 28 })
                lineHeight: 1
                color: tileModel.watermarkColor
            }

            // The goal stripe: the left 4 px of a rounded bar, so it follows the corners.
            Item {
                visible: tileModel.stripeShown
                width: 4
                height: parent.height
                clip: true
                Rectangle {
                    width: 24
                    height: parent.height
                    radius: 12
                    color: tileModel.stripeColor
                }
            }
        }

        MouseArea {
            objectName: "tileArea"
            anchors.fill: parent
            cursorShape: Qt.OpenHandCursor
            onClicked: tileModel.tapped()
        }

        ColumnLayout {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            anchors.topMargin: tileModel.verticalPadding
            anchors.bottomMargin: tileModel.verticalPadding
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                spacing: 8

                Item {
                    Layout.alignment: Qt.AlignTop
                    Layout.topMargin: 1
                    implicitWidth: 16
                    implicitHeight: 16

                    UiIcon {
                        objectName: "toggleIcon"
                        anchors.centerIn: parent
                        glyph: tileModel.toggleIcon
                        color: tileModel.toggleColor
                        size: 16
                        scale: tileModel.completing ? 1.15 : 1
                        Behavior on scale { NumberAnimation { duration: 120; easing.type: Easing.OutBack } }
                    }
                    MouseArea {
                        objectName: "toggle"
                        anchors.centerIn: parent
                        width: 24
                        height: 24
                        cursorShape: Qt.PointingHandCursor
                        onClicked: tileModel.toggleTapped()
                        onPressAndHold: tileModel.toggleLongPressed()
                    }
                }

                Text {
                    objectName: "title"
                    Layout.fillWidth: true
                    text: tileModel.title
                    wrapMode: Text.Wrap
                    maximumLineCount: tileModel.titleLines
                    elide: Text.ElideRight
                    font: Theme.styled(Theme.titleSmall, { strikeout: tileModel.done })
                    lineHeight: 1.2
                    color: tileModel.titleColor
                }

                // The ring is drawn only on tiles that show it.
                Loader {
                    objectName: "ring"
                    active: tileModel.ringShown
                    visible: active
                    Layout.alignment: Qt.AlignTop
                    sourceComponent: ringComponent
                }
            }

            NodeTileIdentityRow {
                objectName: "identity"
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.topMargin: 4
                visible: hasPlace || stars > 0
                projectName: tileModel.projectName
                projectColor: tileModel.projectColor
                folderName: tileModel.folderName
                stars: tileModel.stars
            }

            UiTagLabelsInline {
                objectName: "tags"
                visible: tileModel.tags.length > 0
                Layout.leftMargin: 24
                Layout.topMargin: 4
                Layout.fillWidth: true
                tags: tileModel.tags
                maxShown: 3
                clip: true
            }

            Item {
                id: middle
                objectName: "middle"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.topMargin: 4
                clip: true

                Column {
                    width: parent.width
                    spacing: 0

                    Row {
                        objectName: "chips"
                        visible: tileModel.hasChips
                        leftPadding: 24
                        spacing: 4
                        bottomPadding: 4
                        Rectangle {
                            objectName: "pausedChip"
                            visible: tileModel.pausedChip
                            height: 17
                            width: pausedRow.implicitWidth + 10
                            radius: 4
                            color: Theme.isDarkMode ? "#1B2325" : "#E4E6E3"
                            border.width: 0.8
                            border.color: Theme.isDarkMode ? "#5E696B" : "#93A0A1"
                            Row {
                                id: pausedRow
                                anchors.centerIn: parent
                                spacing: 3
                                UiIcon { glyph: "\ue07f"; size: 12; color: pausedText.color; anchors.verticalCenter: parent.verticalCenter }
                                Text {
                                    id: pausedText
                                    text: Tr.t("node_tile_paused", Tr.isGerman)
                                    font: Theme.styled(Theme.labelSmall, { weight: 600, letterSpacing: 0.1 })
                                    color: Theme.isDarkMode ? "#E4E6E3" : "#3B4648"
                                }
                            }
                        }
                        Rectangle {
                            objectName: "breakdownChip"
                            visible: tileModel.breakdownChip
                            height: 17
                            width: breakdownText.implicitWidth + 10
                            radius: 4
                            color: Theme.alpha(Theme.warning, 0.15)
                            Text {
                                id: breakdownText
                                anchors.centerIn: parent
                                text: Tr.t("node_tile_breakdown", Tr.isGerman)
                                font: Theme.styled(Theme.labelSmall, { weight: 600 })
                                color: Theme.warningText
                            }
                        }
                    }

                    Column {
                        visible: tileModel.middleBlockShown
                        width: parent.width
                        topPadding: tileModel.small ? 3 : 6

                        Repeater {
                            model: tileModel.subItemTitles
                            Row {
                                required property string modelData
                                leftPadding: 32
                                bottomPadding: 2
                                spacing: 8
                                width: parent.width
                                Rectangle {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 4
                                    height: 4
                                    radius: 2
                                    color: Theme.isDarkMode ? "#93A0A1" : "#5E696B"
                                }
                                Text {
                                    width: parent.width - 32 - 12
                                    text: parent.modelData
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    font: Theme.labelSmall
                                    color: tileModel.titleColor
                                }
                            }
                        }
                        Text {
                            objectName: "overflow"
                            visible: tileModel.subItemOverflow
                            leftPadding: 32
                            text: "..."
                            font: Theme.styled(Theme.bodySmall, { weight: Font.Bold, letterSpacing: 1.5 })
                            color: Theme.isDarkMode ? "#93A0A1" : "#5E696B"
                        }
                        Text {
                            objectName: "preview"
                            visible: tileModel.previewShown
                            leftPadding: 24
                            width: parent.width
                            text: tileModel.preview
                            wrapMode: Text.Wrap
                            maximumLineCount: Math.max(1, tileModel.previewLines)
                            elide: Text.ElideRight
                            font: Theme.bodySmall
                            lineHeight: 1.25
                            color: tileModel.textColor
                        }
                    }
                }
            }

            NodeTileFooterRow {
                objectName: "footer"
                Layout.fillWidth: true
                Layout.topMargin: tileModel.dense && tileModel.small ? 2 : 4
                tile: tileModel
                onZoom: {
                    ZoomOrigin.capture(root)
                    root.zoom(root.nodeId)
                }
            }
        }

        // Files dragged from the desktop onto the tile attach to its node; goals take none.
        NodeFileDropZone {
            id: dropZone
            objectName: "tileDropZone"
            anchors.fill: parent
            nodeId: root.nodeId
            acceptsFiles: !tileModel.goal

            FileDropZoneOverlay {
                hovered: dropZone.hovered
                accent: dropZone.accent
                fill: dropZone.overlayFill
                label: Tr.t("file_drop_attach_here", Tr.isGerman)
                borderRadius: 16
            }
        }
    }

    Component {
        id: ringComponent
        UiProgressRing {
            progress: tileModel.ringValue
            label: tileModel.ringLabel
            pace: tileModel.ringPace
            behind: tileModel.ringBehind
            tooltip: tileModel.ringTooltip
            size: 20
        }
    }
}
