import QtQuick
import Kirt

// A node's tags as labels, at most `maxShown` of them, then "+N" for the others; nothing for
// no tags. `tags` holds each tag's name and icon name, in the tag list's order.
Flow {
    id: root

    property var tags: []
    property int maxShown: 3

    readonly property int shownCount: UiKitRules.tagLabelsShown(root.tags.length, root.maxShown)
    readonly property string overflowText: UiKitRules.tagLabelsOverflow(root.tags.length, root.maxShown)

    // 8 px between labels and 2 px between lines: a flow has one spacing for both, so each
    // label carries its own gaps.
    spacing: 0

    Repeater {
        model: root.shownCount
        Item {
            id: cell
            required property int index
            width: label.implicitWidth + 8
            height: label.implicitHeight + 2
            UiTagLabel {
                id: label
                objectName: "tagLabel"
                anchors.verticalCenter: parent.verticalCenter
                name: root.tags[cell.index].name
                iconName: root.tags[cell.index].icon
                fontSize: 12
                maxWidth: 140
            }
        }
    }
    Text {
        objectName: "tagOverflow"
        visible: root.overflowText.length > 0
        height: implicitHeight + 2
        verticalAlignment: Text.AlignVCenter
        text: root.overflowText
        font: Theme.styled(Theme.bodySmall, { letterSpacing: 0 })
        color: Theme.textMuted
    }
}
