import QtQuick
import QtQuick.Layouts
import Kirt

// A titled card of the console: the title with an icon badge in the card's colour, one big
// value, and a box below for its details. Given more height than it needs, the parts spread
// over it.
Rectangle {
    id: root

    property string icon
    property string title
    property string value
    property color accent: Theme.primaryAccent
    default property alias detail: detailColumn.data

    implicitWidth: 320
    implicitHeight: layout.implicitHeight + 40
    radius: 16
    color: Theme.card
    border.width: 1
    border.color: Theme.divider

    ColumnLayout {
        id: layout
        x: 20
        y: 20
        width: root.width - 40
        height: root.height - 40
        spacing: 16

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Text {
                objectName: "cardTitle"
                Layout.fillWidth: true
                text: root.title
                font: Theme.titleSmall
                color: Theme.textMuted
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Rectangle {
                objectName: "cardBadge"
                implicitWidth: 34
                implicitHeight: 34
                radius: 8
                color: Theme.alpha(root.accent, AdminLayout.badgeTint(Theme.isDarkMode))
                UiIcon {
                    objectName: "cardIcon"
                    anchors.centerIn: parent
                    glyph: root.icon
                    size: 18
                    color: root.accent
                }
            }
        }
        Item { Layout.fillHeight: true; Layout.preferredHeight: 0 }
        Text {
            objectName: "cardValue"
            Layout.fillWidth: true
            text: root.value
            font: Theme.styled(Theme.displayLarge, { weight: 600 })
            color: Theme.textPrimary
            maximumLineCount: 1
            // A long value shrinks to fit instead of wrapping; it never grows.
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 10
        }
        Item { Layout.fillHeight: true; Layout.preferredHeight: 0 }
        Rectangle {
            objectName: "cardDetail"
            Layout.fillWidth: true
            implicitHeight: detailColumn.implicitHeight + 24
            radius: 8
            color: AdminLayout.boxFill(Theme.isDarkMode)
            border.width: 1
            border.color: Theme.alpha(Theme.divider, 0.6)

            Column {
                id: detailColumn
                x: 16
                y: 12
                width: parent.width - 32
                spacing: 4
            }
        }
    }
}
