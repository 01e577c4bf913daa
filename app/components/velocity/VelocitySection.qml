import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The velocity and insights section of the home page: the measured velocity, today's card and
// the week list on the left, the six insight cards on the right; one column below 1040 px.
Item {
    id: root

    signal openTask(string nodeId)

    VelocitySectionModel {
        id: sectionModel
        objectName: "velocityModel"
        shown: root.visible
        width: root.width
        onOpenTaskRequested: id => root.openTask(id)
    }

    Flickable {
        id: flick
        objectName: "velocityFlick"
        anchors.fill: parent
        contentWidth: width
        contentHeight: content.height + 24 + 40
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar { }

        Item {
            id: content
            objectName: "velocityContent"
            readonly property real columnGap: 12
            width: Math.max(0, Math.min(flick.width - 56, sectionModel.twoColumns ? 1320 : 760))
            x: (flick.width - width) / 2
            y: 24
            height: sectionModel.twoColumns ? Math.max(leftColumn.height, rightColumn.height)
                                            : leftColumn.height + content.columnGap + rightColumn.height

            Column {
                id: leftColumn
                objectName: "leftColumn"
                width: sectionModel.twoColumns ? (content.width - content.columnGap) * 3 / 5 : content.width
                spacing: 12

                VelocityHeadlineCard {
                    objectName: "headlineCard"
                    width: parent.width
                    figures: sectionModel.headline
                    chartValues: sectionModel.chartValues
                    chartLabels: sectionModel.chartLabels
                }
                VelocityTodayCard {
                    objectName: "todayCard"
                    width: parent.width
                    figures: sectionModel.today
                    switchOn: sectionModel.switchOn
                    onSwitchToggled: value => sectionModel.setThroughputEnabled(value)
                }
                VelocityWeekList {
                    objectName: "weekList"
                    width: parent.width
                    rows: sectionModel.weekRows
                    onToggleWeek: key => sectionModel.toggleWeek(key)
                    onToggleDay: key => sectionModel.toggleDay(key)
                }
            }

            Column {
                id: rightColumn
                objectName: "rightColumn"
                x: sectionModel.twoColumns ? leftColumn.width + content.columnGap : 0
                y: sectionModel.twoColumns ? 0 : leftColumn.height + content.columnGap
                width: sectionModel.twoColumns ? content.width - leftColumn.width - content.columnGap : content.width
                spacing: 12

                InsightsOutlookCard {
                    objectName: "outlookCard"
                    width: parent.width
                    figures: sectionModel.outlook
                    onOpenTask: id => sectionModel.openTask(id)
                }
                InsightsGoalsCard {
                    objectName: "goalsCard"
                    width: parent.width
                    figures: sectionModel.goals
                    onOpenTask: id => sectionModel.openTask(id)
                }
                InsightsFlowCard {
                    objectName: "flowCard"
                    width: parent.width
                    figures: sectionModel.flow
                    barHeight: 72
                }
                InsightsAdherenceCard {
                    objectName: "adherenceCard"
                    width: parent.width
                    figures: sectionModel.adherence
                }
                InsightsProjectsCard {
                    objectName: "projectsCard"
                    width: parent.width
                    figures: sectionModel.projects
                }
                InsightsPostponedCard {
                    objectName: "postponedCard"
                    width: parent.width
                    figures: sectionModel.postponed
                    onOpenTask: id => sectionModel.openTask(id)
                }
            }
        }
    }
}
