import QtQuick
import Kirt

// The rounded card every modal window sits on: never wider than the window allows, never taller
// than `maxHeight`, its content clipped to the rounded corners.
Item {
    id: root

    property real wantedWidth: 480
    property real maxHeight: 600
    property real windowWidth: root.Window.window ? root.Window.window.width : root.wantedWidth + 32
    default property Item content: null

    width: DialogLayout.fitDialogWidth(root.windowWidth, root.wantedWidth)
    height: Math.min(root.maxHeight, root.content ? root.content.implicitHeight : 0)
    implicitWidth: root.width
    implicitHeight: root.height
    // The content's mask comes from its own file, read when a card is made.
    readonly property Component cornerMask: Theme.effects ? Qt.createComponent(Qt.resolvedUrl("UiModalCardMask.qml")) : null

    UiShadow {
        anchors.fill: card
        radius: card.radius
        color: Theme.modalShadow.color
        offsetX: Theme.modalShadow.offsetX
        offsetY: Theme.modalShadow.offsetY
        blur: Theme.modalShadow.blur
    }

    Rectangle {
        id: card
        anchors.fill: parent
        radius: Theme.radiusModal
        color: Theme.modalCard
    }

    Item {
        id: holder
        anchors.fill: parent
        children: root.content ? [root.content] : []
        // Where the renderer draws no effects the content stands unmasked on the card.
        layer.enabled: Theme.effects
        layer.effect: root.cornerMask

        Binding {
            target: root.content
            when: root.content !== null
            property: "width"
            value: holder.width
        }
        Binding {
            target: root.content
            when: root.content !== null
            property: "height"
            value: holder.height
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: Theme.radiusModal
        color: "transparent"
        border.width: 1
        border.color: Theme.divider
    }
}
