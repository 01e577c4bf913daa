import QtQuick
import Kirt

// The frame of an insight card: the title, the period on the right when there is one, and the
// card's body under them.
VelocityCard {
    id: root

    property string title
    property string period
    default property alias body: bodyColumn.data

    Item {
        width: parent.width
        height: Math.max(titleText.implicitHeight, periodText.implicitHeight)

        Text {
            id: titleText
            anchors.left: parent.left
            anchors.right: periodText.left
            anchors.rightMargin: 8
            elide: Text.ElideRight
            text: root.title
            font: Theme.labelMedium
            color: Theme.textMuted
        }
        Text {
            id: periodText
            objectName: "insightsPeriod"
            anchors.right: parent.right
            anchors.verticalCenter: titleText.verticalCenter
            visible: root.period !== ""
            text: root.period
            font: Theme.bodySmall
            color: Theme.textMuted
        }
    }

    Item { width: 1; height: 8 }

    Column {
        id: bodyColumn
        width: parent.width
    }
}
