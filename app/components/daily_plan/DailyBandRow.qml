import QtQuick
import Kirt

// The frame of every row of the daily band: the clock time on the left, a marker on the band's
// vertical rule (its 40 px column starts 58 px from the left, so the rule at 77 px runs through
// its centre) and the content filling the rest.
Item {
    id: root

    property string time
    property bool emphasised: false
    property Item leading: null
    property Item content: null

    implicitWidth: 108 + (root.content ? root.content.implicitWidth : 0)
    implicitHeight: Math.max(timeText.y + timeText.implicitHeight,
                             root.leading ? root.leading.height : 0,
                             root.content ? root.content.height : 0)

    Text {
        id: timeText
        objectName: "rowTime"
        y: 12
        width: 48
        horizontalAlignment: Text.AlignRight
        maximumLineCount: 1
        text: root.time
        lineHeight: 1.4
        font: root.emphasised ? Theme.styled(Theme.labelMedium, { weight: 600})
                              : Theme.bodySmall
        color: root.emphasised ? Theme.textPrimary : Theme.textMuted
    }

    Item {
        id: marker
        x: 58
        width: 40
        height: root.leading ? root.leading.height : 0
        children: root.leading ? [root.leading] : []

        Binding {
            target: root.leading
            when: root.leading !== null
            property: "x"
            value: root.leading ? (40 - root.leading.width) / 2 : 0
        }
    }

    Item {
        id: body
        x: 108
        width: Math.max(0, root.width - 108)
        height: root.content ? root.content.height : 0
        children: root.content ? [root.content] : []

        Binding {
            target: root.content
            when: root.content !== null
            property: "width"
            value: body.width
        }
    }
}
