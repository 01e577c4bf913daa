import QtQuick
import QtQuick.Layouts
import Kirt

// The card of one child in the zoom window, as it stands in a column and as the copy that
// follows the pointer while the tile is dragged: kind, score and badges with the buttons, the
// main row with the toggle and the text, then progress and dates.
Rectangle {
    id: root

    property ZoomSubnodeTileModel tile: ZoomSubnodeTileModel {}
    // The copy under the pointer takes no input.
    property bool interactive: true
    // The current parent is a goal: the delete button only unlinks the child.
    property bool parentIsGoal: false

    signal openNoteRequested()
    signal openLinkRequested()
    signal openFileRequested()
    signal editRequested()
    signal zoomRequested()
    signal removeRequested()
    signal toggleRequested()

    implicitWidth: 320
    implicitHeight: column.implicitHeight + 16
    radius: 12
    color: root.tile.background
    border.color: root.tile.borderColor
    border.width: root.tile.borderWidth

    function activateText() {
        if (root.tile.note)
            root.openNoteRequested();
        else if (root.tile.link)
            root.openLinkRequested();
        else if (root.tile.file)
            root.openFileRequested();
        else
            root.editRequested();
    }

    ColumnLayout {
        id: column
        x: 8
        y: 8
        width: root.width - 16
        spacing: 0
        enabled: root.interactive

        // Kind, score and badges on the left, the buttons on the right.
        RowLayout {
            Layout.fillWidth: true
            spacing: 0

            Row {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                clip: true
                spacing: 4

                UiIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: root.tile.facetGlyph
                    size: 12
                    color: root.tile.mutedColor
                }
                Text {
                    objectName: "facetLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.tile.facetLabel
                    font: Theme.styled(Theme.labelSmall, { weight: 600, letterSpacing: 0.1 })
                    color: root.tile.mutedColor
                }
                Item {
                    visible: score.visible
                    width: 4
                    height: 1
                }
                Text {
                    id: score
                    objectName: "score"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.tile.scoreShown
                    text: root.tile.scoreText
                    font: Theme.styled(Theme.labelSmall, { weight: 500 })
                    color: root.tile.mutedColor
                }
                Rectangle {
                    objectName: "postponedBadge"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.tile.postponedShown
                    width: postponedRow.implicitWidth + 8
                    height: postponedRow.implicitHeight + 4
                    radius: 4
                    color: Theme.isDarkMode ? Qt.rgba(0x45 / 255, 0x1A / 255, 0x03 / 255, 0.8) : "#FFFBEB"
                    border.width: 0.8
                    border.color: Theme.alpha(root.tile.warningColor, 0.6)
                    Row {
                        id: postponedRow
                        anchors.centerIn: parent
                        spacing: 3
                        UiIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            glyph: "\ue5ff" // calendar_arrow_up
                            size: 12
                            color: root.tile.warningColor
                        }
                        Text {
                            objectName: "postponedText"
                            anchors.verticalCenter: parent.verticalCenter
                            text: root.tile.postponedText
                            font: Theme.styled(Theme.labelSmall, { weight: 600 })
                            color: Theme.isDarkMode ? "#FDE68A" : "#D97706"
                        }
                    }
                }
                Rectangle {
                    objectName: "pausedBadge"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.tile.paused
                    width: pausedRow.implicitWidth + 8
                    height: pausedRow.implicitHeight + 4
                    radius: 4
                    color: Theme.isDarkMode ? "#1B2325" : "#E4E6E3"
                    border.width: 0.8
                    border.color: Theme.isDarkMode ? "#5E696B" : "#93A0A1"
                    Row {
                        id: pausedRow
                        anchors.centerIn: parent
                        spacing: 3
                        UiIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            glyph: "\ue07f" // circle_pause
                            size: 12
                            color: pausedText.color
                        }
                        Text {
                            id: pausedText
                            anchors.verticalCenter: parent.verticalCenter
                            text: Tr.t("node_tile_paused", Tr.isGerman)
                            font: Theme.styled(Theme.labelSmall, { weight: 600 })
                            color: Theme.isDarkMode ? "#E4E6E3" : "#3B4648"
                        }
                    }
                }
            }

            Row {
                Layout.alignment: Qt.AlignVCenter
                spacing: 4

                UiSmallIconButton {
                    objectName: "openLinkButton"
                    visible: root.tile.link
                    glyph: "\ue0b9" // external_link
                    iconColor: root.tile.facetColor
                    label: Tr.t("zoom_subnode_tile_open_link", Tr.isGerman)
                    showTooltip: true
                    tapAction: () => root.openLinkRequested()
                }
                UiSmallIconButton {
                    objectName: "editButton"
                    visible: root.tile.editShown
                    glyph: "\ue1f9" // pencil
                    iconColor: root.tile.editIconColor
                    label: Tr.t("zoom_subnode_tile_edit", Tr.isGerman)
                    tapAction: () => {
                        if (root.tile.note)
                            root.openNoteRequested();
                        else
                            root.editRequested();
                    }
                }
                UiSmallIconButton {
                    objectName: "removeButton"
                    glyph: "\ue18e" // trash_2
                    iconColor: root.tile.dangerColor
                    label: Tr.t(root.parentIsGoal ? "zoom_goal_unlink_task" : "detail_delete_subnode", Tr.isGerman)
                    tapAction: () => root.removeRequested()
                }
                UiSmallIconButton {
                    id: zoomButton
                    objectName: "zoomButton"
                    visible: root.tile.zoomShown
                    glyph: "\ue113" // maximize_2
                    iconColor: root.tile.accentColor
                    label: Tr.t("detail_open_zoom_view", Tr.isGerman)
                    tapAction: () => root.zoomRequested()
                }
                Text {
                    objectName: "childCount"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.tile.zoomShown && root.tile.childCount >= 1
                    leftPadding: -2
                    text: root.tile.childCount
                    font: Theme.styled(Theme.labelSmall, { weight: 600 })
                    color: root.tile.accentColor
                }
            }
        }

        // Grip, kind marks and toggle, then the text.
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 8
            spacing: 8

            UiIcon {
                objectName: "grip"
                Layout.alignment: Qt.AlignTop
                glyph: "\ue0eb" // grip_vertical
                size: 16
                color: Theme.alpha(root.tile.mutedColor, 0.6)
                HoverHandler { cursorShape: Qt.OpenHandCursor }
            }
            UiIcon {
                Layout.alignment: Qt.AlignTop
                visible: root.tile.link
                glyph: "\ue102" // link
                size: 16
                color: root.tile.facetColor
            }
            UiIcon {
                objectName: "attachmentIcon"
                Layout.alignment: Qt.AlignTop
                visible: root.tile.file
                glyph: root.tile.attachmentGlyph
                size: 16
                color: root.tile.facetColor
            }
            Item {
                objectName: "toggle"
                Layout.alignment: Qt.AlignTop
                visible: root.tile.task
                implicitWidth: 16
                implicitHeight: 16
                Accessible.role: Accessible.CheckBox
                Accessible.checked: root.tile.done
                Accessible.name: root.tile.title

                Rectangle {
                    anchors.fill: parent
                    visible: root.tile.done
                    radius: 8
                    color: root.tile.toggleColor
                    UiIcon {
                        anchors.centerIn: parent
                        glyph: "\ue06c" // check
                        size: 11
                        color: "white"
                    }
                }
                UiIcon {
                    anchors.centerIn: parent
                    visible: !root.tile.done
                    glyph: root.tile.paused ? "\ue07f" /* circle_pause */ : "\ue076" /* circle */
                    size: 16
                    color: root.tile.toggleColor
                }
                TapHandler {
                    objectName: "toggleTap"
                    onTapped: root.toggleRequested()
                }
                HoverHandler { cursorShape: Qt.PointingHandCursor }
            }

            ColumnLayout {
                objectName: "textBlock"
                Layout.fillWidth: true
                spacing: 0

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 0

                    Text {
                        objectName: "title"
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignTop
                        text: root.tile.title
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        lineHeight: 1.25
                        font: Theme.styled(Theme.titleSmall, { weight: 600, strikeout: root.tile.done, underline: root.tile.link })
                        color: root.tile.titleColor
                    }
                    Text {
                        objectName: "fileSize"
                        Layout.alignment: Qt.AlignTop
                        Layout.leftMargin: 8
                        Layout.topMargin: 2
                        visible: text.length > 0
                        text: root.tile.fileSizeText
                        font: Theme.styled(Theme.labelSmall, { weight: 500 })
                        color: root.tile.mutedColor
                    }
                    Row {
                        objectName: "stars"
                        Layout.alignment: Qt.AlignTop
                        Layout.leftMargin: 4
                        Layout.topMargin: 3
                        visible: root.tile.stars > 0
                        spacing: 1
                        Repeater {
                            model: root.tile.stars
                            UiStarGlyph {
                                size: 12
                                color: Theme.textPrimary
                            }
                        }
                    }
                }

                UiGoalLinkBadge {
                    objectName: "goalBadge"
                    Layout.topMargin: 4
                    visible: root.tile.goalBadgeShown
                    title: root.tile.goalTitle
                    maxWidth: 140
                    plain: true
                    color: root.tile.goalColor
                }

                Text {
                    objectName: "body"
                    Layout.fillWidth: true
                    Layout.topMargin: 2
                    visible: root.tile.bodyLine.length > 0
                    text: root.tile.bodyLine
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: Theme.bodySmall
                    color: root.tile.mutedColor
                }

                TapHandler {
                    objectName: "textTap"
                    onTapped: root.activateText()
                }
                HoverHandler { cursorShape: Qt.PointingHandCursor }
            }
        }

        Item {
            objectName: "progressRow"
            visible: root.tile.progressShown
            Layout.fillWidth: true
            Layout.topMargin: 8
            Layout.leftMargin: 24
            implicitHeight: root.tile.goalProgressShown ? goalBar.implicitHeight : subtaskBar.implicitHeight

            UiGoalProgressBar {
                id: goalBar
                objectName: "goalProgressBar"
                width: parent.width
                visible: root.tile.goalProgressShown
                progress: root.tile.goalProgress
                elapsed: root.tile.goalElapsed
                behind: root.tile.goalBehind
                barHeight: 4
            }
            UiSubtaskProgressBar {
                id: subtaskBar
                objectName: "subtaskProgressBar"
                width: parent.width
                visible: !root.tile.goalProgressShown
                done: root.tile.subtasksDone
                total: root.tile.subtasksTotal
            }
        }

        Flow {
            objectName: "metaRow"
            visible: root.tile.metaShown
            Layout.fillWidth: true
            Layout.topMargin: 8
            Layout.leftMargin: 24
            spacing: 6

            Row {
                objectName: "effort"
                visible: root.tile.effortText.length > 0
                spacing: 3
                UiIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: "\ue1e0" // timer
                    size: 12
                    color: root.tile.mutedColor
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.tile.effortText
                    font: Theme.styled(Theme.labelSmall, { weight: 600 })
                    color: root.tile.mutedColor
                }
            }
            Row {
                objectName: "workOn"
                visible: root.tile.workOnText.length > 0
                spacing: 3
                UiIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: "\ue063" // calendar
                    size: 12
                    color: root.tile.mutedColor
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.tile.workOnText
                    font: Theme.styled(Theme.labelSmall, { weight: 500 })
                    color: root.tile.workOnColor
                }
            }
            Row {
                objectName: "deadline"
                visible: root.tile.deadlineText.length > 0
                spacing: 3
                UiIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: "\ue03a" // alarm_clock
                    size: 12
                    color: root.tile.deadlineColor
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.tile.deadlineText
                    font: Theme.styled(Theme.labelSmall, { weight: 600 })
                    color: root.tile.deadlineColor
                }
            }
        }
    }
}
