import QtQuick
import Kirt

// A stored image through its signed address, in a rounded frame at most `maxHeight` high; the
// placeholder stays while the address is unknown, could not be had or the image does not load.
Item {
    id: root

    property string path
    property real maxHeight: 200
    property var onTap: null

    FileThumbnailModel {
        id: thumb
        objectName: "thumbnailModel"
        path: root.path
    }

    readonly property bool showsImage: image.status === Image.Ready

    implicitWidth: root.showsImage ? Math.min(image.implicitWidth, root.width > 0 ? root.width : image.implicitWidth) : 160
    implicitHeight: root.showsImage ? Math.min(root.maxHeight, image.implicitHeight * (implicitWidth / Math.max(1, image.implicitWidth))) : Math.min(96, root.maxHeight)

    Rectangle {
        id: frame
        objectName: "thumbnailFrame"
        width: root.implicitWidth
        height: root.implicitHeight
        radius: 8
        color: "transparent"
        border.width: 1
        border.color: Theme.divider
        clip: true

        UiIcon {
            objectName: "thumbnailPlaceholder"
            anchors.centerIn: parent
            visible: !root.showsImage
            glyph: thumb.placeholderIcon
            size: 20
            color: Theme.textMuted
            opacity: 0.6
        }

        Image {
            id: image
            objectName: "thumbnailImage"
            anchors.fill: parent
            anchors.margins: 1
            source: thumb.address
            fillMode: Image.PreserveAspectFit
            asynchronous: true
            visible: root.showsImage
            onStatusChanged: if (image.status === Image.Error) thumb.markFailed()
        }

        Rectangle {
            anchors.fill: parent
            radius: 8
            color: tap.pressed ? Theme.hoverFill : "transparent"
        }

        TapHandler {
            id: tap
            objectName: "thumbnailTap"
            onTapped: if (root.onTap) root.onTap()
        }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
    }
}
