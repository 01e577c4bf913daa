import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The node's connections: one row per linked node with its relation, and Connect, which picks
// a node and a relation.
Item {
    id: root

    property string nodeId
    property bool showHeader: true
    signal openNodeRequested(string nodeId)
    readonly property DetailConnectionsModel model: connections

    implicitHeight: column.implicitHeight

    DetailConnectionsModel {
        id: connections
        objectName: "connectionsModel"
        nodeId: root.nodeId
    }

    // The relation chosen in the picker's header; a new picker starts at "related".
    property string _relation: "related"

    function openAddConnection() {
        root._relation = "related";
        DialogLauncher.showSearchableNodePicker(root, connections.candidateIds, Tr.t("connect", Tr.isGerman),
            { header: relationHeader }, id => connections.connectTo(id, root._relation));
    }

    Component {
        id: relationHeader
        UiRelationTypeSelector {
            objectName: "connectRelation"
            width: parent ? parent.width : implicitWidth
            initialType: "related"
            changeAction: kind => root._relation = kind
        }
    }

    Column {
        id: column
        width: root.width
        spacing: 6

        Item {
            objectName: "connectionsHeaderRow"
            visible: root.showHeader || !connections.isGoal
            width: parent.width
            height: visible ? 28 : 0

            UiSectionHeader {
                objectName: "connectionsHeader"
                visible: root.showHeader
                anchors.left: parent.left
                anchors.right: connect.left
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                topPadding: 0
                bottomPadding: 0
                title: Tr.t("detail_connected_nodes", Tr.isGerman, { count: connections.edgeCount })
                titleColor: connections.mutedColor
            }
            UiCompactButton {
                id: connect
                objectName: "connectButton"
                visible: !connections.isGoal
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                icon: "\ue102" // link
                label: Tr.t("connect", Tr.isGerman)
                pressAction: () => root.openAddConnection()
            }
        }

        Text {
            objectName: "noConnections"
            visible: connections.rows.length === 0
            leftPadding: 8
            rightPadding: 8
            topPadding: 4
            bottomPadding: 4
            text: Tr.t("detail_connected_nodes_yet", Tr.isGerman)
            font: Theme.styled(Theme.labelMedium, { weight: 400, italic: true })
            color: Theme.alpha(connections.mutedColor, 0.8)
        }

        Repeater {
            model: connections.rows

            Rectangle {
                id: connection
                required property var modelData
                objectName: "connection_" + connection.modelData.otherId
                width: column.width
                height: 38
                radius: 8
                color: rowTap.containsMouse ? Qt.tint(connections.cardColor, Theme.hoverFill) : connections.cardColor
                border.width: 1
                border.color: connections.borderColor

                MouseArea {
                    id: rowTap
                    objectName: "connectionTap"
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: connections.selectOther(connection.modelData.index)
                }

                Row {
                    id: parts
                    x: 8
                    width: parent.width - 16
                    height: parent.height
                    spacing: 8

                    UiIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        glyph: connection.modelData.facetIcon
                        size: 16
                        color: connection.modelData.facetColor
                    }

                    Rectangle {
                        id: pill
                        objectName: "relationPill"
                        visible: connection.modelData.relation !== "related"
                        anchors.verticalCenter: parent.verticalCenter
                        width: pillRow.implicitWidth + 16
                        height: pillRow.implicitHeight + 4
                        radius: height / 2
                        color: Theme.alpha(AppState.warningColor, 0.12)
                        Row {
                            id: pillRow
                            anchors.centerIn: parent
                            spacing: 4
                            UiIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                glyph: connection.modelData.relationIcon
                                size: 12
                                color: AppState.warningColor
                            }
                            Text {
                                objectName: "relationLabel"
                                anchors.verticalCenter: parent.verticalCenter
                                text: connection.modelData.relationLabel
                                font: Theme.styled(Theme.labelSmall, { weight: 600 })
                                color: AppState.warningColor
                            }
                        }
                        HoverHandler { id: pillHover }
                        ToolTip.visible: pillHover.hovered
                        ToolTip.delay: Theme.tooltipDelayMs
                        ToolTip.text: connection.modelData.relationHint
                    }

                    Text {
                        objectName: "connectionTitle"
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.max(0, parts.width - x - buttons.width - parts.spacing)
                        text: connection.modelData.title
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font: Theme.styled(Theme.labelMedium, { weight: 500, strikeout: connection.modelData.done })
                        color: connections.textColor
                    }

                    Row {
                        id: buttons
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2
                        UiHoverIconButton {
                            objectName: "connectionZoom"
                            icon: "\ue113" // maximize_2
                            size: 14
                            padding: 2
                            color: Theme.alpha(connections.mutedColor, 0.7)
                            semanticLabel: Tr.t("detail_open_zoom_view", Tr.isGerman)
                            tapAction: () => root.openNodeRequested(connection.modelData.otherId)
                            ToolTip.visible: hovered
                            ToolTip.delay: Theme.tooltipDelayMs
                            ToolTip.text: semanticLabel
                        }
                        UiHoverIconButton {
                            objectName: "connectionRemove"
                            icon: "\ue1b2" // x
                            size: 14
                            padding: 2
                            color: Theme.alpha(connections.mutedColor, 0.7)
                            tapAction: () => connections.removeRow(connection.modelData.index)
                        }
                    }
                }
            }
        }
    }
}
