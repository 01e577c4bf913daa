import QtQuick
import QtQuick.Layouts
import Kirt

// The card of a file item in the detail panel: type, name and size, one button that previews or
// opens the file, and for an image its thumbnail.
Rectangle {
    id: root

    property string nodeId

    FileItemModel {
        id: file
        objectName: "fileItemModel"
        nodeId: root.nodeId
    }

    implicitHeight: column.implicitHeight + 24
    radius: 12
    color: file.cardFill
    border.width: 1
    border.color: Theme.divider

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            Rectangle {
                Layout.preferredWidth: 38
                Layout.preferredHeight: 38
                Layout.alignment: Qt.AlignTop
                radius: 8
                color: Theme.alpha(file.facetColor, 0.12)
                UiIcon {
                    anchors.centerIn: parent
                    glyph: file.typeIcon
                    size: 18
                    color: file.facetColor
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    objectName: "fileName"
                    Layout.fillWidth: true
                    text: file.displayName
                    font: Theme.titleSmall
                    color: Theme.textPrimary
                    lineHeight: 1.3
                    wrapMode: Text.WrapAnywhere
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                Text {
                    objectName: "fileMeta"
                    Layout.fillWidth: true
                    visible: file.metaLine.length > 0
                    text: file.metaLine
                    font: Theme.bodySmall
                    color: Theme.textMuted
                }
            }

            UiFilledButton {
                objectName: "fileActionButton"
                Layout.alignment: Qt.AlignTop
                horizontalPadding: 8
                verticalPadding: 8
                fillColor: file.facetColor
                textColor: file.actionTextColor
                leadingIcon: file.actionIcon
                leadingIconSize: 14
                label: file.actionLabel
                labelFont: Theme.styled(Theme.bodySmall, { weight: 600 })
                tapAction: () => file.open()
            }
        }

        FileImageThumbnail {
            objectName: "fileThumbnail"
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            visible: file.showThumbnail
            path: file.thumbnailPath
            maxHeight: 200
            onTap: () => file.open()
        }
    }
}
