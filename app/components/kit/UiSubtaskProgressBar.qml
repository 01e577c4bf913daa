import QtQuick
import Kirt

// A thin bar of the done subtasks with the counts beside it; it turns to the success colour
// once all of them are done.
Item {
    id: root

    property int done: 0
    property int total: 0
    property bool dark: Theme.isDarkMode

    implicitWidth: 160
    implicitHeight: Math.max(3.5, count.implicitHeight)

    SubtaskProgressBarModel {
        id: look
        done: root.done
        total: root.total
        dark: root.dark
    }

    Rectangle {
        id: track
        objectName: "track"
        anchors.left: parent.left
        anchors.right: count.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        height: 3.5
        radius: height / 2
        color: look.trackColor

        Rectangle {
            objectName: "fill"
            width: track.width * look.fraction
            height: track.height
            radius: track.radius
            color: look.fillColor
        }
    }

    Text {
        id: count
        objectName: "count"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: look.countText
        font: Theme.labelSmall
        color: look.countColor
    }
}
