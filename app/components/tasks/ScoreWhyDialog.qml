import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Kirt

// The score explanation of one node in a small dialog, as it was when the dialog opened; the
// task list's rows and the detail panel's score chip open the same one.
UiDialogHost {
    id: root

    readonly property ScoreWhyModel model: why

    // Takes the node's explanation now and shows it.
    function show(nodeId) {
        why.capture(nodeId);
        root.open();
    }

    anchors.centerIn: parent
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    T.Overlay.modal: Rectangle { color: Theme.dialogBarrier }

    ScoreWhyModel { id: why }

    contentItem: Item {
        implicitWidth: card.width
        implicitHeight: card.height
        UiModalCard {
            id: card
            wantedWidth: 340 + 40
            Column {
                width: parent ? parent.width : 0
                topPadding: 20
                bottomPadding: 12
                spacing: 8

                Flickable {
                    objectName: "scoreWhyScroll"
                    x: 20
                    width: parent.width - 40
                    height: Math.min(whyCard.implicitHeight, 420)
                    contentHeight: whyCard.implicitHeight
                    boundsBehavior: Flickable.StopAtBounds
                    clip: true

                    ScoreWhyCard {
                        id: whyCard
                        objectName: "scoreWhyCard"
                        width: parent.width
                        model: why
                    }
                }
                Item {
                    width: parent.width - 12
                    height: dismiss.implicitHeight
                    DialogTextButton {
                        id: dismiss
                        objectName: "scoreDialogDismiss"
                        anchors.right: parent.right
                        label: Tr.t("hint_dismiss", Tr.isGerman)
                        textColor: Theme.primaryAccent
                        tapAction: () => root.close()
                    }
                }
            }
        }
    }
}
