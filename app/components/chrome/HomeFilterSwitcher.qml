import QtQuick
import QtQuick.Controls.Basic
import Kirt

// A filter button of the board, for projects or tags: the current choice as its label, a clear
// button while something is chosen, and a menu to choose several at once.
Item {
    id: root

    property string kind: "project"
    property bool showTooltip: true

    signal openSettings(string key)

    readonly property alias model: filter
    readonly property alias menu: menu

    BoardFilterModel {
        id: filter
        kind: root.kind
        menuOpen: menu.visible
        onOpenSettings: key => root.openSettings(key)
    }

    implicitWidth: button.implicitWidth
    implicitHeight: 32

    UiHoverSurface {
        id: button
        objectName: root.kind + "FilterButton"
        height: 32
        radius: 8
        horizontalPadding: 8
        selected: filter.hasChoice
        selectedColor: Theme.accentFill
        tapAction: () => menu.open()

        ToolTip.visible: root.showTooltip && button.hovered && !menu.visible
        ToolTip.delay: Theme.tooltipDelayMs
        ToolTip.text: filter.tooltip

        Row {
            spacing: 0

            Item {
                anchors.verticalCenter: parent.verticalCenter
                width: dots.count > 0 ? (dots.count - 1) * 5 + 8 : 14
                height: 14

                Repeater {
                    id: dots
                    model: filter.dotColors
                    Rectangle {
                        required property int index
                        required property color modelData
                        x: index * 5
                        y: 3
                        width: 8
                        height: 8
                        radius: 4
                        color: modelData
                        border.width: 1
                        border.color: Theme.card
                    }
                }
                UiIcon {
                    visible: dots.count === 0
                    glyph: filter.leadingIcon
                    size: 14
                    color: Theme.textMuted
                }
            }
            Item { width: 8; height: 1 }
            Text {
                objectName: "filterLabel"
                anchors.verticalCenter: parent.verticalCenter
                text: filter.label
                font: Theme.styled(Theme.labelMedium, { weight: filter.hasChoice ? 600 : 500 })
                color: filter.hasChoice ? Theme.textPrimary : Theme.textMuted
            }
            Item { width: 2; height: 1 }
            UiHoverIconButton {
                objectName: root.kind + "FilterClear"
                visible: filter.hasChoice
                anchors.verticalCenter: parent.verticalCenter
                icon: "\ue1b2"
                size: 12
                padding: 4
                tapAction: () => filter.clear()
            }
            UiIcon {
                visible: !filter.hasChoice
                anchors.verticalCenter: parent.verticalCenter
                glyph: "\ue06d"
                size: 16
                color: Theme.textMuted
            }
        }
    }

    UiPopupMenu {
        id: menu
        objectName: root.kind + "FilterMenu"
        y: 38
        width: filter.menuWidth

        Repeater {
            model: filter.menuKeys

            Loader {
                id: slot
                required property int index
                readonly property var modelData: filter.menuEntries[slot.index] || ({})
                width: menu.availableWidth
                sourceComponent: slot.modelData.type === "row" ? row
                               : slot.modelData.type === "divider" ? divider
                               : slot.modelData.type === "empty" ? empty : action

                Component {
                    id: row
                    HomeFilterMenuRow {
                        objectName: "filterRow_" + slot.modelData.id
                        width: slot.width
                        checked: slot.modelData.checked
                        checkColor: slot.modelData.color
                        dotColor: slot.modelData.color
                        markIcon: slot.modelData.icon || ""
                        name: slot.modelData.text
                        count: slot.modelData.count
                        onClicked: filter.toggle(slot.modelData.id)
                    }
                }
                Component {
                    id: divider
                    ChromeMenuDivider { width: slot.width }
                }
                Component {
                    id: empty
                    Text {
                        objectName: "filterEmpty"
                        width: slot.width
                        height: 36
                        leftPadding: 12
                        verticalAlignment: Text.AlignVCenter
                        text: slot.modelData.text
                        font: Theme.styled(Theme.labelMedium, { italic: true })
                        color: Theme.textMuted
                    }
                }
                Component {
                    id: action
                    UiMenuEntry {
                        objectName: "filter_" + slot.modelData.type
                        width: slot.width
                        height: 36
                        onClicked: {
                            // Closing drops the entries, this one included.
                            const model = filter;
                            const value = slot.modelData.value;
                            menu.close();
                            model.choose(value);
                        }
                        Row {
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width
                            spacing: 8
                            UiIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                glyph: slot.modelData.icon
                                size: 14
                                color: Theme.textMuted
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width - 22
                                text: slot.modelData.text
                                elide: Text.ElideRight
                                font: Theme.labelMedium
                                color: slot.modelData.textColor
                            }
                        }
                    }
                }
            }
        }
    }
}
