import QtQuick
import Kirt

// The panel's foot: the node's connections and comments under two tabs, or the comments alone
// with their own header when connections are not offered.
Item {
    id: root

    property string nodeId
    // Connections are offered for every node but a goal without any.
    property bool showLinks: !links.model.isGoal || links.model.edgeCount > 0
    signal openNodeRequested(string nodeId)

    // "links" or "comments"; kept while the view lives.
    property string tab
    Component.onCompleted: root.tab = root.showLinks ? "links" : "comments"
    readonly property string shownTab: root.showLinks ? root.tab : "comments"

    onShowLinksChanged: if (!root.showLinks && root.tab === "links") root.tab = "comments"

    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: root.width
        spacing: 0

        Item {
            objectName: "tabRow"
            visible: root.showLinks
            width: parent.width
            height: visible ? tabs.height + 12 : 0

            Rectangle {
                y: tabs.height - 1
                width: parent.width
                height: 1
                color: Theme.divider
            }

            Row {
                id: tabs
                Repeater {
                    model: [
                        { key: "links", icon: "\ue102", label: "detail_tab_links", count: links.model.edgeCount },
                        { key: "comments", icon: "\ue116", label: "detail_tab_comments", count: comments.model.count }
                    ]

                    Item {
                        id: tab
                        required property var modelData
                        readonly property bool selected: root.tab === tab.modelData.key
                        readonly property color tint: tab.selected ? Theme.primaryAccent : Theme.textMuted
                        objectName: "tab_" + tab.modelData.key
                        width: tabRow.implicitWidth + 24
                        height: tabRow.implicitHeight + 16

                        Row {
                            id: tabRow
                            anchors.centerIn: parent
                            spacing: 4
                            UiIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                glyph: tab.modelData.icon
                                size: 14
                                color: tab.tint
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: Tr.t(tab.modelData.label, Tr.isGerman)
                                font: Theme.styled(Theme.labelMedium, { weight: 600 })
                                color: tab.tint
                            }
                            Item { visible: tab.modelData.count > 0; width: 0; height: 1 }
                            Rectangle {
                                objectName: "tabCount_" + tab.modelData.key
                                visible: tab.modelData.count > 0
                                anchors.verticalCenter: parent.verticalCenter
                                width: countText.implicitWidth + 16
                                height: countText.implicitHeight + 4
                                radius: height / 2
                                color: tab.selected ? Theme.alpha(Theme.primaryAccent, 0.14) : Theme.alpha(Theme.textMuted, 0.12)
                                Text {
                                    id: countText
                                    anchors.centerIn: parent
                                    text: tab.modelData.count
                                    font: Theme.styled(Theme.bodySmall, { weight: 600 })
                                    color: tab.tint
                                }
                            }
                        }
                        Rectangle {
                            anchors.bottom: parent.bottom
                            width: parent.width
                            height: 2
                            color: tab.selected ? Theme.primaryAccent : "transparent"
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: root.tab = tab.modelData.key
                        }
                    }
                }
            }
        }

        DetailConnectedNodesSection {
            id: links
            objectName: "connectedNodesSection"
            visible: root.shownTab === "links"
            width: parent.width
            height: visible ? implicitHeight : 0
            nodeId: root.nodeId
            showHeader: false
            onOpenNodeRequested: id => root.openNodeRequested(id)
        }

        DetailCommentsSection {
            id: comments
            objectName: "commentsSection"
            visible: root.shownTab === "comments"
            width: parent.width
            height: visible ? implicitHeight : 0
            nodeId: root.nodeId
            showHeader: !root.showLinks
        }
    }
}
