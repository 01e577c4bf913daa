import QtQuick
import QtQuick.Controls.Basic
import Kirt

// A goal's progress bar with its percentage: filled in the accent colour, warning while behind
// and success once complete; with a time window, a marker where the elapsed time stands and a
// tooltip that compares the two.
Item {
    id: root

    property real progress: 0
    // The share of the goal's window that has passed, or undefined for a goal without one.
    property var elapsed: undefined
    property bool behind: false
    property bool dark: Theme.isDarkMode
    property bool german: Tr.isGerman
    property real barHeight: 6

    implicitWidth: 160
    implicitHeight: Math.max(root.barHeight, percent.implicitHeight)

    GoalProgressBarModel {
        id: look
        progress: root.progress
        elapsed: root.elapsed
        behind: root.behind
        dark: root.dark
        german: root.german
    }

    Item {
        id: bar
        objectName: "bar"
        anchors.left: parent.left
        anchors.right: percent.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        height: root.barHeight

        Rectangle {
            id: track
            objectName: "track"
            anchors.fill: parent
            radius: Math.min(4, height / 2)
            color: look.trackColor
            clip: true

            Rectangle {
                objectName: "fill"
                width: track.width * look.fraction
                height: track.height
                radius: track.radius
                color: look.barColor
            }
        }
        Rectangle {
            objectName: "marker"
            visible: look.hasMarker
            width: 1.5
            height: bar.height
            x: bar.width * look.elapsedFraction - width
            color: look.markerColor
        }

        HoverHandler { id: hover }
        ToolTip.visible: hover.hovered && look.tooltip.length > 0
        ToolTip.delay: Theme.tooltipDelayMs
        ToolTip.text: look.tooltip
    }

    Text {
        id: percent
        objectName: "percent"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: look.percentText
        font: Theme.styled(Theme.labelSmall, { weight: 600 })
        color: look.percentColor
    }
}
