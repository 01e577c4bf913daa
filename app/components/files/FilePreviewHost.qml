import QtQuick
import Kirt

// The preview window of file items, over the whole window: 90 % of the window's width (at most
// 1100) and 88 % of its height, on the surface colour with rounded corners. A tap beside it,
// Escape or its close button closes it.
UiDialogHost {
    id: root

    readonly property FilePreviewHostModel model: host
    readonly property size previewSize: host.previewSize(root.width, root.height)

    FilePreviewHostModel {
        id: host
        objectName: "previewHostModel"
        onShownChanged: host.shown ? root.open() : root.close()
    }

    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0
    onClosed: host.close()

    contentItem: Item {
        Rectangle {
            objectName: "previewBarrier"
            anchors.fill: parent
            color: Theme.dialogBarrier
            MouseArea {
                anchors.fill: parent
                onClicked: host.close()
            }
        }

        UiModalCard {
            objectName: "previewWindow"
            anchors.centerIn: parent
            wantedWidth: root.previewSize.width
            maxHeight: root.previewSize.height
            windowWidth: root.width

            FilePreviewDialog {
                implicitHeight: root.previewSize.height
                file: host.file
                onCloseRequested: host.close()
            }
        }
    }
}
