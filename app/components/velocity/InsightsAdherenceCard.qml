import QtQuick
import Kirt

// How many tasks with a deadline were completed in time over the last twelve weeks.
InsightsCard {
    id: root

    property var figures: ({ hasShare: false, percent: "", color: "transparent", line: "", late: "" })

    title: Tr.t("insights_adherence", Tr.isGerman)
    period: Tr.t("insights_period_weeks", Tr.isGerman, { count: 12 })

    Text {
        objectName: "adherenceNone"
        visible: !root.figures.hasShare
        text: Tr.t("insights_adherence_none", Tr.isGerman)
        font: Theme.labelMedium
        color: Theme.textMuted
    }
    Item {
        visible: root.figures.hasShare
        width: parent.width
        height: Math.max(share.implicitHeight, lines.implicitHeight)

        Text {
            id: share
            objectName: "adherencePercent"
            anchors.bottom: parent.bottom
            text: root.figures.percent
            font: Theme.styled(Theme.displayMedium, { weight: 600 })
            color: root.figures.color
        }
        Column {
            id: lines
            anchors.left: share.right
            anchors.leftMargin: 8
            anchors.right: parent.right
            anchors.bottom: share.bottom
            anchors.bottomMargin: 3

            Text {
                width: parent.width
                wrapMode: Text.Wrap
                text: root.figures.line
                font: Theme.labelMedium
                color: Theme.textPrimary
            }
            Text {
                objectName: "adherenceLate"
                visible: root.figures.late !== ""
                width: parent.width
                wrapMode: Text.Wrap
                text: root.figures.late
                font: Theme.bodySmall
                color: Theme.textMuted
            }
        }
    }
}
