import QtQuick
import Kirt

// A stretch of free time on the band: how long it is, and a drop target that plans a dragged
// task or a new break into this gap, after what already lies there.
Item {
    id: root

    // The row as the rows model gives it.
    property var row: ({ height: 34, text: "", dropText: "", startMin: null, notBeforeMin: 0 })
    property DailyBandRowsModel model: null

    readonly property bool hovering: drop.containsDrag

    implicitHeight: root.row.height

    Rectangle {
        objectName: "airFill"
        anchors.fill: parent
        radius: 12
        color: root.hovering ? Theme.alpha(Theme.primaryAccent, 0.12) : Theme.alpha(Theme.primaryAccent, 0)
        UiColorBehavior on color {}
    }

    Text {
        objectName: "airText"
        x: 108
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(0, root.width - x - 8)
        elide: Text.ElideRight
        text: root.hovering ? root.row.dropText : root.row.text
        font: Theme.styled(Theme.bodyMedium, { weight: 500 })
        color: root.hovering ? Theme.primaryAccent : Theme.success
        UiColorBehavior on color {}
    }

    DailyBandDropArea {
        id: drop
        objectName: "dropArea"
        anchors.fill: parent
        model: root.model
        kind: "air"
        startMin: root.row.startMin
        notBeforeMin: root.row.notBeforeMin
    }
}
