import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kirt

// The content of a file item's preview window: a header with the file's type, name and size, a
// button that opens the file in the browser and a close button, and below it the image (to pan
// and zoom), the PDF, or a notice.
Item {
    id: root

    property FileItemModel file: FileItemModel {}
    signal closeRequested()

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            objectName: "previewHeader"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 8
            Layout.topMargin: 8
            Layout.bottomMargin: 8
            spacing: 0

            UiIcon {
                glyph: root.file.typeIcon
                size: 18
                color: root.file.facetColor
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 8
                spacing: 0
                Text {
                    objectName: "previewName"
                    Layout.fillWidth: true
                    text: root.file.displayName
                    font: Theme.titleSmall
                    color: Theme.textPrimary
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
                Text {
                    Layout.fillWidth: true
                    visible: root.file.metaLine.length > 0
                    text: root.file.metaLine
                    font: Theme.bodySmall
                    color: Theme.textMuted
                }
            }
            UiGhostIconButton {
                objectName: "openInNewTabButton"
                icon: KirtIcons.tagIcon("external_link")
                color: Theme.textMuted
                tooltip: Tr.t("file_open_new_tab", Tr.isGerman)
                pressAction: root.file.addressKnown ? (() => root.file.openInNewTab()) : null
            }
            UiGhostIconButton {
                objectName: "previewCloseButton"
                icon: KirtIcons.tagIcon("x")
                color: Theme.textMuted
                pressAction: () => root.closeRequested()
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Theme.divider
        }

        Item {
            objectName: "previewBody"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true

            Loader {
                anchors.fill: parent
                sourceComponent: root.file.body === "image" ? imageBody
                                 : root.file.body === "pdf" ? pdfBody : noticeBody
            }
        }
    }

    Component {
        id: noticeBody
        FilePreviewNotice {
            objectName: "previewNotice"
            icon: root.file.noticeIcon
            text: root.file.noticeText
        }
    }

    Component {
        id: pdfBody
        DesktopWebFrame {
            objectName: "previewPdf"
            address: root.file.address
        }
    }

    // The image fits the body at first; the wheel or a pinch zooms it and a drag pans it.
    Component {
        id: imageBody
        Flickable {
            id: flick
            objectName: "previewImageView"
            contentWidth: Math.max(width, image.paintedWidth * image.scale)
            contentHeight: Math.max(height, image.paintedHeight * image.scale)
            boundsBehavior: Flickable.StopAtBounds

            Image {
                id: image
                objectName: "previewImage"
                width: flick.width
                height: flick.height
                x: (flick.contentWidth - width) / 2
                y: (flick.contentHeight - height) / 2
                source: root.file.address
                fillMode: Image.PreserveAspectFit
                asynchronous: true
                Accessible.name: root.file.displayName
                onStatusChanged: if (image.status === Image.Error) root.file.markFailed()
            }

            WheelHandler {
                target: image
                property: "scale"
                acceptedModifiers: Qt.NoModifier
            }
            PinchHandler {
                target: image
                minimumScale: 1
                maximumScale: 8
            }
        }
    }
}
