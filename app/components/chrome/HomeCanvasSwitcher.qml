import QtQuick
import Kirt

// The board's facet switch: all items, tasks or goals, each segment's icon in its facet's
// colour when selected. The compact form has no icons and takes the full width.
UiSegmentedTrack {
    id: root

    property bool compact: false
    property var segments: []

    signal chosen(string value)

    values: root.segments.map(segment => segment.value)
    labels: root.segments.map(segment => segment.label)
    icons: root.compact ? [] : root.segments.map(segment => segment.icon)
    iconColors: root.segments.map(segment => segment.color)
    value: {
        const selected = root.segments.find(segment => segment.selected);
        return selected ? selected.value : undefined;
    }
    expand: root.compact
    changeAction: value => root.chosen(value)
}
