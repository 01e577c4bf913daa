import QtQuick
import Kirt

// A card with an accent icon, a title and a subtitle, followed by its rows, each under a line.
Rectangle {
    id: root

    property string icon
    property string title
    property string subtitle
    default property list<Item> rows

    implicitWidth: 400
    implicitHeight: column.implicitHeight
    radius: Theme.radiusCard
    color: Theme.card
    border.width: 1
    border.color: Theme.divider
    // Where the renderer draws no effects the rows stand unmasked on the card.
    layer.enabled: Theme.effects
    layer.effect: root.cornerMask
    // The mask comes from its own file, read when a card is made.
    readonly property Component cornerMask: Theme.effects ? Qt.createComponent(Qt.resolvedUrl("UiHelpCardMask.qml")) : null

    Column {
        id: column
        width: root.width

        Item {
            objectName: "helpCardHead"
            width: root.width
            height: Math.max(40, headTexts.implicitHeight) + 32

            Rectangle {
                x: 16
                y: 16
                width: 40
                height: 40
                radius: Theme.radiusControl
                color: Theme.alpha(Theme.primaryAccent, 0.12)
                UiIcon { anchors.centerIn: parent; glyph: root.icon; size: 20; color: Theme.primaryAccent }
            }
            Column {
                id: headTexts
                x: 16 + 40 + 12
                y: 16
                width: root.width - x - 16
                spacing: 2
                Text {
                    width: parent.width
                    text: root.title
                    wrapMode: Text.Wrap
                    font: Theme.titleMedium
                    color: Theme.textPrimary
                }
                Text {
                    width: parent.width
                    text: root.subtitle
                    wrapMode: Text.Wrap
                    lineHeight: 1.4
                    font: Theme.styled(Theme.labelMedium, { weight: 400 })
                    color: Theme.textMuted
                }
            }
        }

        Repeater {
            model: root.rows.length
            Column {
                id: entry
                required property int index
                width: root.width
                Rectangle { objectName: "helpCardLine"; width: root.width; height: 1; color: Theme.divider }
                Item {
                    width: root.width
                    height: root.rows[entry.index].implicitHeight
                    children: [root.rows[entry.index]]
                    Binding { target: root.rows[entry.index]; property: "width"; value: root.width }
                }
            }
        }
    }
}
