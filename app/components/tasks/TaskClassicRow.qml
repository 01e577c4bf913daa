import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kirt

// One task or goal of the classic list, a slice of its group's card: the check circle, the
// title with its facts, the due label, the score and the zoom button. A tap elsewhere selects
// the node; files dropped on it are attached to it.
Item {
    id: root

    property string nodeId
    property bool selected: false
    property int childCount: 0
    property int doneChildCount: 0
    property bool isFirst: true
    property bool isLast: true

    signal selectRequested()
    signal toggleRequested()
    signal partialDoneRequested()
    signal zoomRequested()
    signal scoreRequested()

    readonly property TaskClassicRowModel model: rowModel
    readonly property bool hovered: hover.hovered

    implicitHeight: slice.height + (root.isLast ? 12 : 0)

    TaskClassicRowModel {
        id: rowModel
        nodeId: root.nodeId
        childCount: root.childCount
        doneChildCount: root.doneChildCount
    }

    Item {
        id: slice
        x: 20
        width: root.width - 40
        height: Math.max(48, line.implicitHeight + 20)
        clip: true

        // The card runs on past the slice where the neighbouring rows continue it, so only the
        // first and the last row show its rounded corners.
        Rectangle {
            y: root.isFirst ? 0 : -20
            width: parent.width
            height: slice.height + (root.isFirst ? 0 : 20) + (root.isLast ? 0 : 20)
            radius: 12
            color: Theme.card
            border.width: 0.8
            border.color: Theme.divider
        }

        Rectangle {
            objectName: "rowFill"
            x: 0.8
            width: parent.width - 1.6
            height: parent.height
            color: root.selected ? rowModel.selectedFill : hover.hovered ? Theme.alpha(Theme.textMuted, 0.05) : "transparent"
            UiColorBehavior on color { duration: 200 }
        }
        Rectangle {
            objectName: "selectionBar"
            x: 0.8
            width: 3
            height: parent.height
            color: root.selected ? Theme.primaryAccent : "transparent"
            UiColorBehavior on color { duration: 200 }
        }
        Rectangle {
            visible: !root.isLast
            anchors.bottom: parent.bottom
            width: parent.width
            height: 0.8
            color: Theme.alpha(Theme.divider, 0.6)
        }

        HoverHandler { id: hover }
        TapHandler { onTapped: root.selectRequested() }

        RowLayout {
            id: line
            x: 14
            width: parent.width - 14 - 6
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12

            Item {
                objectName: "check"
                // Level with the title: a lone title sits centred in the line like the circle,
                // one with meta items below starts at the line's top.
                Layout.alignment: rowMeta.visible ? Qt.AlignTop : Qt.AlignVCenter
                Layout.topMargin: rowMeta.visible ? Math.max(0, (rowTitle.height - 18) / 2) : 0
                implicitWidth: 18
                implicitHeight: 18

                Rectangle {
                    anchors.fill: parent
                    radius: 9
                    color: rowModel.checkFill
                    border.width: 1.4
                    border.color: rowModel.checkBorder
                    UiColorBehavior on color {}
                    UiColorBehavior on border.color {}
                }
                UiIcon {
                    anchors.centerIn: parent
                    visible: rowModel.done
                    glyph: "\ue06c" // check
                    size: 12
                    color: "white"
                }
                UiIcon {
                    objectName: "inProgressMark"
                    anchors.centerIn: parent
                    visible: rowModel.inProgress && !rowModel.done
                    glyph: "\ue13c" // play
                    size: 9
                    color: Theme.primaryAccent
                }
                MouseArea {
                    objectName: "checkArea"
                    anchors.centerIn: parent
                    width: 28
                    height: 28
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.toggleRequested()
                    onPressAndHold: root.partialDoneRequested()
                }
            }

            Column {
                Layout.fillWidth: true
                spacing: 4

                Row {
                    width: parent.width
                    spacing: 6
                    UiIcon {
                        id: flag
                        visible: rowModel.goal
                        anchors.verticalCenter: parent.verticalCenter
                        glyph: "\ue0d1" // flag
                        size: 14
                        color: rowModel.goalColor
                    }
                    Text {
                        id: rowTitle
                        objectName: "rowTitle"
                        width: parent.width - (flag.visible ? flag.width + 6 : 0)
                        text: rowModel.title
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font: Theme.styled(Theme.bodyMedium, { weight: 500, strikeout: rowModel.done })
                        color: rowModel.titleColor
                    }
                }

                Flow {
                    id: rowMeta
                    objectName: "rowMeta"
                    width: parent.width
                    visible: rowModel.meta.length > 0
                    spacing: 10

                    Repeater {
                        model: rowModel.meta
                        TaskClassicRowMetaItem {
                            required property var modelData
                            item: modelData
                            tags: rowModel.tags
                            goalColor: rowModel.goalColor
                        }
                    }
                }
            }

            Text {
                objectName: "dueLabel"
                visible: rowModel.dueLabel !== ""
                text: rowModel.dueLabel
                font: Theme.styled(Theme.bodySmall, { weight: rowModel.dueSemiBold ? 600 : 400 })
                color: rowModel.dueColor
            }

            Text {
                id: score
                objectName: "score"
                Layout.preferredWidth: 40
                horizontalAlignment: Text.AlignRight
                text: rowModel.scoreText
                font: Theme.styled(Theme.bodySmall, { weight: 500 })
                color: Theme.alpha(Theme.textMuted, 0.75)

                MouseArea {
                    id: scoreArea
                    objectName: "scoreArea"
                    anchors.fill: parent
                    anchors.margins: -4
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.scoreRequested()
                }
                ToolTip.visible: scoreArea.containsMouse
                ToolTip.delay: Theme.tooltipDelayMs
                ToolTip.text: rowModel.scoreTooltip
            }

            UiGhostIconButton {
                id: zoom
                objectName: "zoomButton"
                implicitHeight: 30
                implicitWidth: 30
                readonly property bool shown: hover.hovered || root.childCount > 0
                opacity: zoom.shown ? 1 : 0
                enabled: zoom.shown
                Behavior on opacity { NumberAnimation { duration: 120 } }
                icon: "\ue113" // maximize_2
                color: zoom.hovered ? Theme.primaryAccent : Theme.alpha(Theme.textMuted, 0.7)
                tooltip: Tr.t("list_view_zoom_tooltip", Tr.isGerman)
                pressAction: () => {
                    ZoomOrigin.capture(zoom);
                    root.zoomRequested();
                }
            }
        }

        // Files dragged from the desktop attach to the row's node; goals take none.
        NodeFileDropZone {
            id: dropZone
            objectName: "rowDropZone"
            anchors.fill: parent
            nodeId: root.nodeId
            acceptsFiles: rowModel.acceptsFiles

            FileDropZoneOverlay {
                hovered: dropZone.hovered
                accent: dropZone.accent
                fill: dropZone.overlayFill
                label: Tr.t("file_drop_attach_here", Tr.isGerman)
                borderRadius: 4
            }
        }
    }
}
