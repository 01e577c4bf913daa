import QtQuick
import Kirt

// A clickable row of a help card: icon, title, an optional subtitle, and at the right either
// the given `trailing` view or the trailing icon.
UiHoverSurface {
    id: root

    property string icon
    property string title
    property string subtitle
    property string trailingIcon: "\ue06f" // chevron_right
    property Item trailing: null

    radius: 0
    horizontalPadding: 16
    verticalPadding: 12
    alignment: Qt.AlignLeft | Qt.AlignVCenter
    implicitWidth: 360

    Item {
        width: root.availableWidth
        implicitWidth: 40 + 12 + texts.implicitWidth + 8 + trailingHolder.width
        implicitHeight: Math.max(texts.implicitHeight, 24)

        Item {
            width: 40
            height: parent.height
            UiIcon { anchors.centerIn: parent; glyph: root.icon; size: 18; color: Theme.textMuted }
        }
        Column {
            id: texts
            x: 52
            width: Math.max(0, parent.width - x - 8 - trailingHolder.width)
            anchors.verticalCenter: parent.verticalCenter
            Text {
                objectName: "helpRowTitle"
                width: parent.width
                text: root.title
                elide: Text.ElideRight
                font: Theme.styled(Theme.titleSmall, { weight: 600 })
                color: Theme.textPrimary
            }
            Text {
                objectName: "helpRowSubtitle"
                visible: root.subtitle.length > 0
                width: parent.width
                text: root.subtitle
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Theme.bodySmall
                color: Theme.textMuted
            }
        }
        Item {
            id: trailingHolder
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: root.trailing ? root.trailing.implicitWidth : 16
            height: root.trailing ? root.trailing.implicitHeight : 16
            Item {
                anchors.fill: parent
                children: root.trailing ? [root.trailing] : []
            }
            UiIcon {
                objectName: "helpRowTrailingIcon"
                visible: root.trailing === null
                glyph: root.trailingIcon
                size: 16
                color: Theme.textMuted
            }
        }
    }
}
