import QtQuick
import Kirt

// Three stars for the priority 0 to 3: a tap on a star sets that many, a tap on the current
// number clears it. `changeAction` receives the new value.
Row {
    id: root

    property int value: 0
    property var changeAction: null

    Repeater {
        model: 3
        UiHoverSurface {
            id: star
            required property int index
            readonly property int number: star.index + 1
            objectName: "star" + star.number
            anchors.verticalCenter: parent.verticalCenter
            padding: 2
            horizontalPadding: 2
            verticalPadding: 2
            radius: 4
            tapAction: () => { if (root.changeAction) root.changeAction(UiKitRules.starsAfterTap(root.value, star.number)); }
            Accessible.name: String(star.number)

            UiStarGlyph {
                objectName: "starGlyph"
                size: 16
                width: 16
                height: 16
                filled: root.value >= star.number
                color: root.value >= star.number ? Theme.textPrimary : Theme.alpha(Theme.textMuted, 0.5)
            }
        }
    }
}
