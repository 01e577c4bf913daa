import QtQuick
import QtQuick.Controls.Basic
import Kirt

// A modal card centred over the whole window (the completion dialogs, the date picker). It opens
// and closes with `shown`; a tap beside the card and Escape report `dismissed`.
UiDialogHost {
    id: root

    property bool shown: false
    property real wantedWidth: 420
    default property Item body: null

    signal dismissed()

    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0

    onShownChanged: root.shown ? root.open() : root.close()
    onClosed: if (root.shown) root.dismissed()
    Component.onCompleted: if (root.shown) root.open()

    contentItem: Item {
        id: layer

        Rectangle {
            objectName: "barrier"
            anchors.fill: parent
            color: Theme.dialogBarrier

            MouseArea {
                anchors.fill: parent
                onClicked: root.dismissed()
            }
        }

        UiModalCard {
            id: card
            objectName: "card"
            wantedWidth: root.wantedWidth
            windowWidth: layer.width
            maxHeight: DialogLayout.draggableDialogMaxHeight(layer.height)
            x: Math.round((layer.width - card.width) / 2)
            y: Math.round((layer.height - card.height) / 2)

            // Taps on the card stay on the card.
            MouseArea {
                acceptedButtons: Qt.AllButtons
                implicitHeight: root.body ? root.body.implicitHeight : 0
                children: root.body ? [root.body] : []

                Binding {
                    target: root.body
                    when: root.body !== null
                    property: "width"
                    value: card.width
                }
            }
        }
    }
}
