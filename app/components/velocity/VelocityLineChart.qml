import QtQuick
import Kirt

// The weekly velocity as a line over the twelve weeks, oldest on the left.
Item {
    id: root

    property var values: []
    property var labels: []

    implicitHeight: 160

    VelocityLinePainter {
        objectName: "linePainter"
        anchors.fill: parent
        anchors.leftMargin: -overhang
        anchors.rightMargin: -overhang
        values: root.values
        labels: root.labels
        lineColor: Theme.primaryAccent
        gridColor: Theme.divider
        labelColor: Theme.textMuted
        valueColor: Theme.textPrimary
    }
}
