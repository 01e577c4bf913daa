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

    spacing: 8

    Repeater {
        model: root.shownCount
        UiTagLabel {
            required property int index
            objectName: "tagLabel"
            name: root.tags[index].name
            iconName: root.tags[index].icon
            fontSize: 12
            maxWidth: 140
        }
    }
    Text {
        objectName: "tagOverflow"
        visible: root.overflowText.length > 0
        text: root.overflowText
        font: Theme.styled(Theme.bodySmall, { letterSpacing: 0 })
        color: Theme.textMuted
    }
}
