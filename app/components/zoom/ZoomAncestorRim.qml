import QtQuick
import Kirt

// One ancestor level above the zoom window: a card 60 px high of which the window and the deeper
// rims cover all but the top band. It rises a little under the mouse; a tap goes back to that
// level.
Item {
    id: root

    property string title
    property real band: 17
    property color cardColor: Theme.card
    property color dividerColor: Theme.divider
    property color accentColor: Theme.primaryAccent
    property color mutedColor: Theme.textMuted
    property var tapAction: null

    readonly property bool hovered: hover.hovered

    implicitWidth: 320
    height: 60

    Accessible.role: Accessible.Button
    Accessible.name: root.title
    Accessible.onPressAction: if (root.tapAction) root.tapAction()

    Item {
        id: card
        objectName: "rimCard"
        width: root.width
        height: root.height
        y: root.hovered ? -3 : 0
        Behavior on y { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }
        // The bottom corners are hidden by the window; only the top ones are round.
        clip: true

        Rectangle {
            objectName: "rimFrame"
            width: parent.width
            height: parent.height + 12
            radius: 12
            color: root.cardColor
            border.width: root.hovered ? 1.4 : 1
            border.color: root.hovered ? root.accentColor : root.dividerColor
            UiColorBehavior on border.color { duration: 120 }
        }

        Row {
            objectName: "rimLabel"
            anchors.horizontalCenter: parent.horizontalCenter
            height: root.band
            spacing: 4
            width: Math.min(implicitWidth, card.width - 24)

            UiIcon {
                id: chevron
                anchors.verticalCenter: parent.verticalCenter
                glyph: "\ue070" // chevron_up
                size: 12
                color: root.hovered ? root.accentColor : root.mutedColor
                UiColorBehavior on color { duration: 120 }
            }
            Text {
                objectName: "rimTitle"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, card.width - 24 - chevron.width - 4)
                text: root.title
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Theme.styled(Theme.labelSmall, { weight: 600 })
                color: root.hovered ? root.accentColor : root.mutedColor
                UiColorBehavior on color { duration: 120 }
            }
        }
    }

    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        objectName: "rimTap"
        onTapped: if (root.tapAction) root.tapAction()
    }
}
