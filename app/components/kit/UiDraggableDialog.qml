import QtQuick
import QtQuick.Controls.Basic
import Kirt

// A modal dialog over the whole window: icon, title, scrolling body and action row on a card
// that can be dragged by its header. A tap beside the card closes it.
UiDialogHost {
    id: root

    property string icon
    property color color: Theme.primary
    property string title
    property Item subtitle: null
    property Item body: null
    property Item leadingAction: null
    property list<Item> actions
    property var closeAction: null
    property real wantedWidth: 480
    // The card's greatest height; a window may choose its own fallback for very low windows.
    property real maxCardHeight: DialogLayout.draggableDialogMaxHeight(root.height)
    // Where the card has been dragged to, from the centre; a new dialog starts centred.
    property point dragOffset: Qt.point(0, 0)

    readonly property Item card: card

    function requestClose() {
        if (root.closeAction)
            root.closeAction();
        else
            root.close();
    }

    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0
    onClosed: root.dragOffset = Qt.point(0, 0)

    contentItem: Item {
        id: layer

        Rectangle {
            objectName: "barrier"
            anchors.fill: parent
            color: Theme.dialogBarrier

            MouseArea {
                anchors.fill: parent
                onClicked: root.requestClose()
            }
        }

        UiModalCard {
            id: card
            objectName: "card"
            wantedWidth: root.wantedWidth
            windowWidth: layer.width
            maxHeight: root.maxCardHeight
            x: (layer.width - card.width) / 2 + root.dragOffset.x
            y: (layer.height - card.height) / 2 + root.dragOffset.y

            // Taps on the card stay on the card.
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.AllButtons
                implicitHeight: header.implicitHeight + bodyView.implicitHeight + actionBar.implicitHeight

                Rectangle {
                    id: header
                    objectName: "header"
                    width: parent.width
                    implicitHeight: Math.max(36, titleColumn.implicitHeight) + 32
                    height: implicitHeight
                    color: "transparent"

                    HoverHandler { cursorShape: Qt.SizeAllCursor }
                    DragHandler {
                        id: drag
                        target: null
                        property point start
                        onActiveChanged: if (active) start = root.dragOffset
                        onTranslationChanged: if (active) root.dragOffset = Qt.point(start.x + translation.x, start.y + translation.y)
                    }

                    Rectangle {
                        x: 20
                        anchors.verticalCenter: parent.verticalCenter
                        width: 36
                        height: 36
                        radius: Theme.radiusControl
                        color: Theme.alpha(root.color, 0.15)
                        UiIcon {
                            anchors.centerIn: parent
                            glyph: root.icon
                            size: 20
                            color: root.color
                        }
                    }
                    Column {
                        id: titleColumn
                        x: 20 + 36 + 12
                        width: parent.width - x - 20 - 36
                        anchors.verticalCenter: parent.verticalCenter
                        Text {
                            width: parent.width
                            text: root.title
                            elide: Text.ElideRight
                            font: Theme.titleMedium
                            color: Theme.textPrimary
                        }
                        Item {
                            width: parent.width
                            implicitHeight: root.subtitle ? root.subtitle.implicitHeight : 0
                            height: implicitHeight
                            children: root.subtitle ? [root.subtitle] : []
                        }
                    }
                    UiHoverIconButton {
                        objectName: "close"
                        anchors.right: parent.right
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        icon: "\ue1b2" // x
                        size: 20
                        padding: 6
                        color: Theme.textMuted
                        semanticLabel: Tr.t("control_close", Tr.isGerman)
                        tapAction: () => root.requestClose()
                    }
                    Rectangle {
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: 1
                        color: Theme.divider
                    }
                }

                Flickable {
                    id: bodyView
                    y: header.height
                    width: parent.width
                    height: parent.height - header.height - actionBar.height
                    implicitHeight: bodyHolder.implicitHeight
                    contentHeight: bodyHolder.implicitHeight
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {}

                    Item {
                        id: bodyHolder
                        x: 20
                        y: 20
                        width: bodyView.width - 40
                        implicitHeight: (root.body ? root.body.implicitHeight : 0) + 40
                        children: root.body ? [root.body] : []
                        Binding {
                            target: root.body
                            when: root.body !== null
                            property: "width"
                            value: bodyHolder.width
                        }
                    }
                }

                Rectangle {
                    id: actionBar
                    anchors.bottom: parent.bottom
                    width: parent.width
                    implicitHeight: actionRow.implicitHeight + 32
                    height: implicitHeight
                    color: "transparent"

                    Rectangle {
                        width: parent.width
                        height: 1
                        color: Theme.divider
                    }
                    UiResponsiveActionRow {
                        id: actionRow
                        x: 20
                        y: 16
                        width: parent.width - 40
                        leading: root.leadingAction
                        actions: root.actions
                    }
                }
            }
        }
    }
}
