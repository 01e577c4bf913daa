import QtQuick
import QtQuick.Controls.Basic
import Kirt

// One subnode of the subnodes section: grip, completion mark or kind icon, title, effort, the
// paused note and the row's buttons. A tap on the rest of the row opens the subnode.
Rectangle {
    id: root

    // One row of DetailSubnodesModel.rows.
    property var row: ({ nodeId: "", title: "", mark: "", kindIcon: "", kindColor: "transparent",
                         trailingKindIcon: false, done: false, paused: false, note: false, link: false,
                         file: false, zoomable: false, effort: "", fill: "transparent", border: "transparent" })
    property DetailSubnodesModel model: DetailSubnodesModel {}
    property bool reorder: false
    property color mutedColor: Theme.textMuted
    signal tapped()
    signal zoomTapped()
    // The grip's drag, in the grip's own coordinates.
    signal gripPressed(Item grip, real y)
    signal gripMoved(Item grip, real y)
    signal gripReleased()

    implicitHeight: 40
    radius: 8
    color: root.row.fill
    border.width: 1
    border.color: root.row.border

    MouseArea {
        objectName: "rowTap"
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.tapped()
    }

    Row {
        id: items
        x: 8
        width: root.width - 16
        height: root.height
        spacing: 6

        Item {
            id: gripBox
            objectName: "grip"
            visible: root.reorder
            width: 16
            height: root.height
            Accessible.name: Tr.t("detail_subnode_move", Tr.isGerman)
            UiIcon {
                anchors.centerIn: parent
                glyph: "\ue0eb" // grip_vertical
                size: 14
                color: Theme.alpha(root.mutedColor, 0.6)
            }
            MouseArea {
                anchors.fill: parent
                preventStealing: true
                cursorShape: pressed ? Qt.ClosedHandCursor : Qt.OpenHandCursor
                onPressed: mouse => root.gripPressed(gripBox, mouse.y)
                onPositionChanged: mouse => root.gripMoved(gripBox, mouse.y)
                onReleased: root.gripReleased()
                onCanceled: root.gripReleased()
            }
        }

        Item {
            objectName: "mark"
            width: 16
            height: root.height
            Rectangle {
                anchors.centerIn: parent
                visible: root.row.mark === "done"
                width: 16
                height: 16
                radius: 8
                color: AppState.successColor
                UiIcon {
                    anchors.centerIn: parent
                    glyph: "\ue06c" // check
                    size: 11
                    color: "white"
                }
            }
            UiIcon {
                anchors.centerIn: parent
                visible: root.row.mark !== "done"
                glyph: root.row.mark === "paused" ? "\ue07f" // circle_pause
                     : root.row.mark === "open" ? "\ue076" // circle
                     : root.row.kindIcon
                size: 16
                color: root.row.mark === "" ? root.row.kindColor : root.mutedColor
            }
            MouseArea {
                objectName: "markTap"
                anchors.fill: parent
                enabled: root.row.mark !== ""
                cursorShape: Qt.PointingHandCursor
                onClicked: root.model.toggleDone(root.row.nodeId)
            }
        }

        Text {
            id: title
            objectName: "subnodeTitle"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, items.width - x - trailing.width - items.spacing)
            text: root.row.title
            elide: Text.ElideRight
            maximumLineCount: 1
            font: Theme.styled(Theme.labelMedium, { weight: 500, strikeout: root.row.done, underline: root.row.link })
            color: root.row.done ? root.mutedColor : Theme.textPrimary
        }

        Row {
            id: trailing
            height: root.height
            spacing: 6

            UiIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: root.row.trailingKindIcon
                glyph: root.row.kindIcon
                size: 12
                color: root.row.kindColor
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                visible: root.row.effort !== ""
                text: root.row.effort
                font: Theme.styled(Theme.labelSmall, { weight: 400 })
                color: root.mutedColor
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                visible: root.row.paused
                text: Tr.t("detail_hold", Tr.isGerman)
                font: Theme.styled(Theme.labelSmall, { weight: 400 })
                color: root.mutedColor
            }
            UiHoverIconButton {
                objectName: "openFileButton"
                anchors.verticalCenter: parent.verticalCenter
                visible: root.row.file
                icon: "\ue0b9" // external_link
                size: 14
                padding: 4
                semanticLabel: Tr.t("file_open", Tr.isGerman)
                tapAction: () => root.model.openFile(root.row.nodeId)
            }
            UiHoverIconButton {
                objectName: "openLinkButton"
                anchors.verticalCenter: parent.verticalCenter
                visible: root.row.link
                icon: "\ue0b9" // external_link
                size: 14
                padding: 4
                semanticLabel: Tr.t("detail_open_browser", Tr.isGerman)
                tapAction: () => root.model.openLink(root.row.nodeId)
            }
            UiHoverIconButton {
                objectName: "zoomButton"
                anchors.verticalCenter: parent.verticalCenter
                visible: root.row.zoomable
                icon: "\ue113" // maximize_2
                size: 14
                padding: 4
                semanticLabel: Tr.t("detail_open_zoom_view", Tr.isGerman)
                tapAction: () => root.zoomTapped()
                ToolTip.visible: hovered
                ToolTip.delay: Theme.tooltipDelayMs
                ToolTip.text: Tr.t("detail_open_zoom_view", Tr.isGerman)
            }
            UiHoverIconButton {
                id: remove
                objectName: "removeButton"
                anchors.verticalCenter: parent.verticalCenter
                readonly property string tip: Tr.t(root.model.isGoal ? "zoom_goal_unlink_task" : "detail_delete_subnode", Tr.isGerman)
                icon: root.model.isGoal ? "\ue1b2" /* x */ : "\ue18e" /* trash_2 */
                size: 14
                padding: 4
                semanticLabel: remove.tip
                tapAction: () => root.model.removeSubnode(root.row.nodeId)
                ToolTip.visible: hovered
                ToolTip.delay: Theme.tooltipDelayMs
                ToolTip.text: remove.tip
            }
        }
    }
}
