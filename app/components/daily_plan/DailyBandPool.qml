import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The backlog beside the band: its title and hint, the search, the break source, the sort and
// the filters, then the open tasks as a tree. A planned task or break dragged back onto it
// leaves the plan. It is as tall as its content up to the height the section gives it, and
// scrolls within that: the lines are a list that makes items only for the lines in and near
// sight, so thousands of open tasks cost what a screenful does.
Item {
    id: root

    property DailyBandSectionModel section: null

    implicitHeight: list.contentHeight + 16

    function payloadOf(drag) {
        return drag.source && drag.source.payload !== undefined ? String(drag.source.payload)
                                                                : drag.getDataAsString("text/plain");
    }

    Rectangle {
        objectName: "dropTint"
        anchors.fill: parent
        radius: 16
        color: Theme.alpha(Theme.primaryAccent, drop.containsDrag ? 0.1 : 0)
        UiColorBehavior on color {}
    }

    DropArea {
        id: drop
        objectName: "poolDropArea"
        anchors.fill: parent
        keys: ["text/plain"]
        onEntered: drag => {
            drag.accepted = root.section !== null && root.section.poolAccepts(root.payloadOf(drag));
        }
        onContainsDragChanged: if (root.section) root.section.poolHovered = drop.containsDrag
        onDropped: drop => {
            if (root.section !== null && root.section.dropOnPool(root.payloadOf(drop)))
                drop.acceptProposedAction();
        }
    }

    ListView {
        id: list
        objectName: "poolList"
        x: 8
        y: 8
        width: root.width - 16
        height: Math.max(0, root.height - 16)
        clip: true
        model: root.section ? root.section.poolModel : null
        reuseItems: true
        boundsBehavior: Flickable.StopAtBounds
        // The lines are chosen by a tap, not by a current item.
        currentIndex: -1
        keyNavigationEnabled: false
        highlightFollowsCurrentItem: false
        ScrollBar.vertical: ScrollBar {}

        header: Column {
            id: column
            width: list.width
            spacing: 0

            Column {
                objectName: "poolHeader"
                x: 8
                width: column.width - 16
                spacing: 0

                Text {
                    objectName: "poolTitle"
                    width: parent.width
                    text: root.section ? root.section.poolTitle : ""
                    elide: Text.ElideRight
                    font: Theme.titleMedium
                    color: Theme.textPrimary
                }
                Item { width: 1; height: 2 }
                Text {
                    objectName: "poolHint"
                    width: parent.width
                    text: root.section ? root.section.hintText : ""
                    wrapMode: Text.Wrap
                    lineHeight: 1.4
                    font: Theme.styled(Theme.labelMedium, { weight: 400 })
                    color: root.section ? root.section.hintColor : Theme.textMuted
                }
                Item { width: 1; height: 12 }
                UiTextInput {
                    id: search
                    objectName: "poolSearch"
                    width: parent.width
                    hint: root.section ? root.section.searchHint : ""
                    prefixIcon: "\ue151" // search
                    prefixIconSize: 16
                    fillColor: Theme.card
                    focusBorderWidth: 1.2
                    rightPadding: clear.visible ? clear.width + 12 : 12
                    font: Theme.styled(Theme.labelMedium, { weight: 400 })
                    color: Theme.textPrimary
                    onTextEdited: if (root.section) root.section.setQuery(search.text)

                    Connections {
                        target: root.section
                        // The model's text wins: clearing empties the field.
                        function onChanged() {
                            if (root.section && search.text !== root.section.query)
                                search.text = root.section.query;
                        }
                    }

                    UiHoverIconButton {
                        id: clear
                        objectName: "poolSearchClear"
                        anchors.right: parent.right
                        anchors.rightMargin: 6
                        anchors.verticalCenter: parent.verticalCenter
                        visible: root.section !== null && root.section.hasQuery
                        icon: "\ue1b2" // x
                        size: 14
                        padding: 4
                        tapAction: () => root.section.clearQuery()
                    }
                }
                Item { width: 1; height: 12 }
                DailyBandBreakSource {
                    objectName: "breakSource"
                    width: Math.min(parent.width, 320)
                    model: root.section ? root.section.rows : null
                }
                Item { width: 1; height: 12 }
                Row {
                    objectName: "sortRow"
                    width: parent.width
                    spacing: 8

                    Flickable {
                        width: parent.width - direction.width - 8
                        height: 32
                        contentWidth: sortTrack.width
                        contentHeight: 32
                        flickableDirection: Flickable.HorizontalFlick
                        boundsBehavior: Flickable.StopAtBounds
                        interactive: contentWidth > width
                        clip: true

                        UiSegmentedTrack {
                            id: sortTrack
                            objectName: "sortTrack"
                            values: root.section ? root.section.sortValues : []
                            labels: root.section ? root.section.sortLabels : []
                            value: root.section ? root.section.sortKey : ""
                            changeAction: key => root.section.sort(key)
                        }
                    }
                    UiHoverSurface {
                        id: direction
                        objectName: "sortDirection"
                        anchors.verticalCenter: parent.verticalCenter
                        radius: 8
                        horizontalPadding: 8
                        verticalPadding: 8
                        tapAction: () => root.section.sort(root.section.sortKey)

                        UiIcon {
                            glyph: root.section ? root.section.sortIcon : ""
                            size: 16
                            color: Theme.textMuted
                        }
                    }
                }
                Item { width: 1; height: 4 }
                Flow {
                    objectName: "filterRow"
                    width: parent.width
                    spacing: 4

                    DailyBandPoolFilterMenu {
                        objectName: "poolFilterMenu"
                    }
                    UiBarToggle {
                        objectName: "fitsToggle"
                        icon: "\ue296" // hourglass
                        label: root.section ? root.section.fitsLabel : ""
                        active: root.section !== null && root.section.fitsOnly
                        count: root.section ? root.section.fitsCount : 0
                        tapAction: () => root.section.toggleFits()
                    }
                    UiBarToggle {
                        objectName: "inProgressToggle"
                        icon: "\ue1e0" // timer
                        label: root.section ? root.section.inProgressLabel : ""
                        active: root.section !== null && root.section.inProgressOnly
                        count: root.section ? root.section.inProgressCount : 0
                        tooltip: root.section ? root.section.inProgressTooltip : ""
                        tapAction: () => root.section.toggleInProgress()
                    }
                }
            }
            Item { width: 1; height: 8 }
            Text {
                objectName: "poolEmpty"
                width: column.width
                visible: text.length > 0
                padding: 8
                text: root.section ? root.section.emptyText : ""
                wrapMode: Text.Wrap
                font: Theme.styled(Theme.labelMedium, { weight: 400 })
                color: Theme.textMuted
            }
        }

        delegate: DailyBandPoolItem {
            id: poolLine
            required property string key
            required property var line
            // An item set aside for reuse answers to no line's name.
            property bool pooled: false
            objectName: poolLine.pooled ? "" : poolLine.key
            ListView.onPooled: poolLine.pooled = true
            ListView.onReused: poolLine.pooled = false
            width: list.width
            section: root.section
            item: poolLine.line
        }
    }
}
