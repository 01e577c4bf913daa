import QtQuick
import Kirt

// Where the completed time of the last four weeks went, by project.
InsightsCard {
    id: root

    property var figures: ({ rows: [] })

    title: Tr.t("insights_projects", Tr.isGerman)
    period: Tr.t("insights_period_weeks", Tr.isGerman, { count: 4 })

    Text {
        objectName: "projectsNone"
        visible: root.figures.rows.length === 0
        text: Tr.t("insights_projects_none", Tr.isGerman)
        font: Theme.labelMedium
        color: Theme.textMuted
    }
    Repeater {
        model: root.figures.rows
        delegate: Column {
            id: project
            required property var modelData
            width: root.width - 32
            topPadding: 4
            bottomPadding: 4
            spacing: 4

            Item {
                width: parent.width
                height: Math.max(projectName.implicitHeight, projectMinutes.implicitHeight)

                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 8
                    height: 8
                    radius: 4
                    color: project.modelData.dotColor
                }
                Text {
                    id: projectName
                    x: 16
                    width: parent.width - 16 - projectMinutes.implicitWidth - 8
                    elide: Text.ElideRight
                    text: project.modelData.name
                    font: Theme.labelMedium
                    color: Theme.textPrimary
                }
                Text {
                    id: projectMinutes
                    anchors.right: parent.right
                    text: project.modelData.minutes
                    font: Theme.styled(Theme.labelMedium, { weight: 600 })
                    color: Theme.textPrimary
                }
            }
            Item {
                width: parent.width
                height: 6

                Rectangle {
                    anchors.fill: parent
                    radius: 2
                    color: Theme.alpha(Theme.textMuted, 0.12)
                }
                Rectangle {
                    objectName: "projectFill"
                    width: parent.width * project.modelData.share
                    height: parent.height
                    radius: 2
                    color: project.modelData.fillColor
                }
            }
        }
    }
}
