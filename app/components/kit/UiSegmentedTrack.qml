import QtQuick
import Kirt

// The app's segmented control: one segment per value, the one equal to `value` selected. A tap
// on a segment, the selected one too, calls `changeAction` with its value. With `expand` the
// track takes the full width and shares it by the segments' label lengths.
Rectangle {
    id: root

    property var values: []
    property var labels: []
    property var value
    property var changeAction: null
    // By position; a segment without an entry has none.
    property var icons: []
    property var iconColors: []
    property var counts: []
    property bool expand: false

    readonly property real sidePadding: UiKitRules.segmentPadding(root.Window.width)
    readonly property real countGap: UiKitRules.segmentCountGap(root.Window.width)
    readonly property int totalFlex: {
        let sum = 0;
        for (let i = 0; i < root.values.length; ++i)
            sum += UiKitRules.segmentFlex(String(root.labels[i] ?? ""), root.hasIcon(i), root.hasCount(i));
        return sum;
    }

    function hasIcon(i) { return i < root.icons.length && !!root.icons[i]; }
    function hasCount(i) { return i < root.counts.length && root.counts[i] !== undefined && root.counts[i] !== null; }

    implicitHeight: 32
    implicitWidth: row.implicitWidth + 4
    height: 32
    radius: Theme.radiusControl
    color: UiKitRules.segmentTrackFill(Theme.isDarkMode)
    border.width: 1
    border.color: Theme.divider

    Row {
        id: row
        objectName: "segments"
        x: 2
        y: 2
        width: root.expand ? root.width - 4 : implicitWidth
        height: root.height - 4
        spacing: 2

        Repeater {
            model: root.values.length

            UiSegmentSlot {
                id: slot
                required property int index
                readonly property bool selected: root.value === root.values[slot.index]
                objectName: "segment_" + root.values[slot.index]
                height: row.height
                expand: root.expand
                flex: UiKitRules.segmentFlex(String(root.labels[slot.index] ?? ""), root.hasIcon(slot.index), root.hasCount(slot.index))
                totalFlex: root.totalFlex
                shareWidth: row.width - row.spacing * Math.max(0, root.values.length - 1)

                Rectangle {
                    id: segment
                    objectName: "segmentBox"
                    readonly property bool selected: slot.selected
                    // From the natural widths, so that a label cut short never narrows its segment.
                    implicitWidth: 2 * root.sidePadding + (root.hasIcon(slot.index) ? 18 : 0) + label.implicitWidth
                                   + (count.visible ? root.countGap + count.implicitWidth : 0)
                    implicitHeight: 28
                    radius: Theme.radiusControl
                    color: slot.selected ? Theme.selectedFill : Theme.alpha(Theme.selectedFill, 0)

                    UiColorBehavior on color {}

                    Row {
                        id: content
                        anchors.centerIn: parent
                        spacing: 0

                        UiIcon {
                            objectName: "segmentIcon"
                            visible: root.hasIcon(slot.index)
                            anchors.verticalCenter: parent.verticalCenter
                            glyph: visible ? root.icons[slot.index] : ""
                            size: 14
                            color: slot.selected && slot.index < root.iconColors.length && root.iconColors[slot.index] !== undefined
                                   ? root.iconColors[slot.index] : Theme.textMuted
                        }
                        Item { visible: root.hasIcon(slot.index); width: 4; height: 1 }
                        Text {
                            id: label
                            objectName: "segmentLabel"
                            anchors.verticalCenter: parent.verticalCenter
                            // Cut with an ellipsis when the segment's share is short of room.
                            width: Math.max(0, Math.min(implicitWidth, segment.width - 2 * root.sidePadding
                                                        - (root.hasIcon(slot.index) ? 18 : 0)
                                                        - (count.visible ? count.implicitWidth + root.countGap : 0)))
                            text: root.labels[slot.index] ?? ""
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font: Theme.styled(Theme.labelMedium, { weight: 600 })
                            color: slot.selected ? Theme.textPrimary : Theme.textMuted
                        }
                        Item { visible: count.visible; width: root.countGap; height: 1 }
                        Text {
                            id: count
                            objectName: "segmentCount"
                            visible: root.hasCount(slot.index)
                            anchors.verticalCenter: parent.verticalCenter
                            text: visible ? String(root.counts[slot.index]) : ""
                            font: Theme.styled(Theme.bodySmall, { weight: 600, letterSpacing: 0 })
                            color: slot.selected ? Theme.textPrimary : Theme.alpha(Theme.textMuted, 0.7)
                        }
                    }

                    HoverHandler { cursorShape: Qt.PointingHandCursor }
                    TapHandler {
                        onTapped: if (root.changeAction) root.changeAction(root.values[slot.index])
                    }
                }
            }
        }
    }
}
