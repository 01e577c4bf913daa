import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The window around the create form: a dimmed backdrop over the whole window and on it a card
// that can be dragged by the form's top bar. A tap on the backdrop, the form's close and cancel
// buttons and a created node close it; the owner learns of every close through `closed`.
UiDialogHost {
    id: root

    property var initialDraft: ({})
    property string parentId
    property string fixedFacet
    property var createAction: null
    // Given: the card hangs at the top as the home page's create window, with the mode switch.
    property var switchToQuickCaptureAction: null

    readonly property Item card: card
    readonly property CreateNodeForm form: form
    readonly property CreateNodeModalModel placement: placement

    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 220; easing.type: Easing.OutCubic }
        NumberAnimation { target: card; property: "scale"; from: 0.92; to: 1; duration: 220; easing.type: Easing.OutCubic }
    }

    contentItem: Item {
        id: layer

        // Two of the same rules: one sizes the card, the other places it by the size it took, so
        // the size never waits on its own place.
        CreateNodeModalModel {
            id: sizing
            windowWidth: layer.width
            windowHeight: layer.height
            switchMode: root.switchToQuickCaptureAction !== null
        }
        CreateNodeModalModel {
            id: placement
            objectName: "placement"
            windowWidth: layer.width
            windowHeight: layer.height
            switchMode: root.switchToQuickCaptureAction !== null
            shownWidth: card.width
            shownHeight: card.height
        }

        Rectangle {
            objectName: "backdrop"
            anchors.fill: parent
            color: "black"
            opacity: sizing.backdropOpacity

            MouseArea {
                anchors.fill: parent
                onClicked: root.close()
            }
        }

        UiModalCard {
            id: card
            objectName: "card"
            wantedWidth: sizing.cardWidth
            windowWidth: layer.width
            maxHeight: sizing.maxCardHeight
            x: placement.cardX
            y: placement.cardY

            // Taps on the card stay on the card.
            MouseArea {
                acceptedButtons: Qt.AllButtons
                implicitHeight: form.implicitHeight

                CreateNodeForm {
                    id: form
                    objectName: "form"
                    anchors.fill: parent
                    focus: true
                    initialDraft: root.initialDraft
                    parentId: root.parentId
                    fixedFacet: root.fixedFacet
                    switchToQuickCaptureAction: root.switchToQuickCaptureAction === null ? null : draft => {
                        root.close();
                        root.switchToQuickCaptureAction(draft);
                    }
                    createAction: node => {
                        if (root.createAction)
                            root.createAction(node);
                        root.close();
                    }
                    closeAction: () => root.close()
                    dragAction: moved => placement.drag(moved.x, moved.y)
                }
            }
        }
    }
}
