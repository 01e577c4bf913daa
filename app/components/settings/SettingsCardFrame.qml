import QtQuick
import QtQuick.Layouts
import Kirt

// The frame of a settings card: a bordered card with a header of an icon and a title (and an
// optional trailing view at the right), then the card's content, 12 px apart.
Rectangle {
    id: root

    property string icon
    property string title
    property color iconColor: Theme.primaryAccent
    property Component trailing: null
    default property alias content: body.data

    implicitHeight: column.implicitHeight + 2 * 16
    radius: Theme.radiusCard
    color: Theme.card
    border.width: 1
    border.color: Theme.divider

    ColumnLayout {
        id: column
        x: 16
        y: 16
        width: root.width - 32
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            UiIcon {
                glyph: root.icon
                size: 18
                color: root.iconColor
            }
            Text {
                objectName: "cardTitle"
                Layout.fillWidth: true
                text: root.title
                elide: Text.ElideRight
                font: Theme.styled(Theme.titleSmall, { weight: 600 })
                color: Theme.textPrimary
            }
            Loader {
                sourceComponent: root.trailing
            }
        }

        ColumnLayout {
            id: body
            Layout.fillWidth: true
            spacing: 12
        }
    }
}
