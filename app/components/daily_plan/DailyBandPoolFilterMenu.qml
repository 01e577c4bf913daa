import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The backlog's filter button: what the day plan's own project and tag filters hold, a × that
// clears them, and a menu of the workspace's projects and tags that stays open while they are
// ticked. It leaves the board's filters alone. Without projects and tags it takes no room.
Item {
    id: root

    readonly property alias model: filter
    readonly property alias menu: menu

    DailyBandPoolFilterModel {
        id: filter
        objectName: "poolFilterModel"
        menuOpen: menu.visible
    }

    visible: filter.available
    implicitWidth: filter.available ? button.implicitWidth : 0
    implicitHeight: filter.available ? 32 : 0

    UiHoverSurface {
        id: button
        objectName: "poolFilterButton"
        height: 32
        radius: 8
        horizontalPadding: 8
        selected: filter.active
        selectedColor: AppState.accentFillColor
        tapAction: () => menu.open()

        Row {
            spacing: 0

            UiIcon {
                anchors.verticalCenter: parent.verticalCenter
                glyph: "\ue0dc" // filter
                size: 14
                color: filter.active ? Theme.primaryAccent : Theme.textMuted
            }
            Item { width: 8; height: 1 }
            Text {
                objectName: "poolFilterLabel"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, 140)
                text: filter.label
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Theme.styled(Theme.labelMedium, { weight: filter.active ? 600 : 500 })
                color: filter.active ? Theme.textPrimary : Theme.textMuted
            }
            Item { width: 2; height: 1 }
            UiHoverIconButton {
                objectName: "poolFilterClear"
                visible: filter.active
                anchors.verticalCenter: parent.verticalCenter
                icon: "\ue1b2" // x
                size: 12
                padding: 4
                semanticLabel: filter.label
                tapAction: () => filter.clear()
            }
            UiIcon {
                visible: !filter.active
                anchors.verticalCenter: parent.verticalCenter
                glyph: "\ue06d" // chevron-down
                size: 16
                color: Theme.textMuted
            }
        }
    }

    UiPopupMenu {
        id: menu
        objectName: "poolFilterPopup"
        y: 38
        width: 280

        Repeater {
            model: filter.menuKeys

            Loader {
                id: slot
                required property int index
                readonly property var modelData: filter.menuEntries[slot.index] || ({})
                width: menu.availableWidth
                sourceComponent: slot.modelData.type === "row" ? row
                               : slot.modelData.type === "heading" ? heading
                               : slot.modelData.type === "divider" ? divider : clearEntry

                Component {
                    id: heading
                    Text {
                        objectName: "poolFilterHeading"
                        width: slot.width
                        height: 28
                        leftPadding: 12
                        verticalAlignment: Text.AlignVCenter
                        text: slot.modelData.text || ""
                        font: Theme.styled(Theme.bodySmall, { weight: 600 })
                        color: Theme.textMuted
                    }
                }
                Component {
                    id: row
                    HomeFilterMenuRow {
                        objectName: "poolFilterRow_" + (slot.modelData.id || "")
                        width: slot.width
                        checked: slot.modelData.checked || false
                        checkColor: slot.modelData.color || Theme.primaryAccent
                        dotColor: slot.modelData.color || "transparent"
                        markIcon: slot.modelData.icon || ""
                        name: slot.modelData.text || ""
                        count: slot.modelData.count || 0
                        onClicked: filter.toggle(slot.modelData.kind, slot.modelData.id)
                    }
                }
                Component {
                    id: divider
                    ChromeMenuDivider { width: slot.width }
                }
                Component {
                    id: clearEntry
                    UiMenuEntry {
                        objectName: "poolFilterClearAll"
                        width: slot.width
                        height: 36
                        onClicked: {
                            // Closing drops the entries, this one included.
                            const model = filter;
                            menu.close();
                            model.clear();
                        }
                        Row {
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 8
                            UiIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                glyph: "\ue1b2" // x
                                size: 14
                                color: Theme.textMuted
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: slot.modelData.text || ""
                                font: Theme.labelMedium
                                color: Theme.textMuted
                            }
                        }
                    }
                }
            }
        }
    }
}
