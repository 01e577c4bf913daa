import QtQuick
import Kirt

// How often a node was postponed, as 1 to 3 overlapping arrows: one more per postponement, in
// the warning colour from the third on.
Item {
    id: root

    property int count: 0
    property color baseColor: Theme.textMuted
    property real size: 12.5

    readonly property int arrows: UiKitRules.deferArrowCount(root.count)
    readonly property color arrowColor: UiKitRules.deferArrowsWarn(root.count) ? Theme.warning : root.baseColor

    implicitWidth: UiKitRules.deferArrowsWidth(root.count, root.size)
    implicitHeight: root.size

    Repeater {
        model: root.arrows
        UiIcon {
            required property int index
            objectName: "deferArrow"
            x: root.size / 2 * index
            glyph: "\ue13c" // play
            size: root.size
            color: root.arrowColor
        }
    }
}
