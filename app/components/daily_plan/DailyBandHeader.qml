import QtQuick
import Kirt

// The top of the daily plan: the greeting or the shown day as the title, the arrows between
// today and three days ahead and, after hours, the offer to plan tomorrow.
Column {
    id: root

    property string notice
    property string greeting
    property bool afterHours

    readonly property DailyBandHeaderModel model: DailyBandHeaderModel {
        offset: AppState.dailyBandOffset
        day: AppState.dailyBandDay
        greeting: root.greeting
        notice: root.notice
        afterHours: root.afterHours
        german: Tr.isGerman
    }

    spacing: 0

    Text {
        objectName: "greeting"
        width: root.width
        visible: root.model.hasGreeting
        text: root.greeting
        elide: Text.ElideRight
        font: Theme.styled(Theme.headlineLarge, { weight: 600, letterSpacing: -0.5 })
        color: Theme.textPrimary
    }

    Text {
        objectName: "dayLabel"
        visible: root.model.dayLabel.length > 0
        text: root.model.dayLabel
        font: Theme.styled(Theme.labelMedium, { weight: 600 })
        color: Theme.primaryAccent
    }

    Row {
        objectName: "dateRow"
        width: root.width
        spacing: 0

        Text {
            id: dateLine
            objectName: "dateLine"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, root.width - arrows.width - 8)
            text: root.model.dateLine
            elide: Text.ElideRight
            maximumLineCount: 1
            font: root.model.dateIsTitle ? Theme.styled(Theme.headlineLarge, { weight: 600, letterSpacing: -0.5 })
                                         : Theme.bodyMedium
            color: root.model.dateIsTitle ? Theme.textPrimary : Theme.textMuted
        }

        Item { width: 8; height: 1 }

        Row {
            id: arrows
            anchors.verticalCenter: parent.verticalCenter
            spacing: 0

            UiGhostIconButton {
                objectName: "back"
                icon: "\ue06e" // chevron-left
                tooltip: root.model.backText
                pressAction: root.model.canGoBack ? function () { root.model.goBack(); } : null
            }
            UiGhostIconButton {
                objectName: "forward"
                icon: "\ue06f" // chevron-right
                tooltip: root.model.forwardText
                pressAction: root.model.canGoForward ? function () { root.model.goForward(); } : null
            }
            UiHoverSurface {
                objectName: "todayButton"
                anchors.verticalCenter: parent.verticalCenter
                visible: root.model.showTodayButton
                verticalPadding: 6
                tapAction: function () { root.model.goToday(); }

                Text {
                    text: root.model.todayText
                    font: Theme.styled(Theme.labelMedium, { weight: 600 })
                    color: Theme.primaryAccent
                }
            }
        }
    }

    Item {
        visible: root.model.showNoticeLine
        width: 1
        height: 4
    }

    Flow {
        objectName: "noticeLine"
        width: root.width
        visible: root.model.showNoticeLine
        spacing: 8

        Text {
            objectName: "notice"
            width: Math.min(implicitWidth, root.width)
            // On the line of the button's text, which sits inside its padding.
            topPadding: root.afterHours ? 5 : 0
            visible: root.notice.length > 0
            text: root.notice
            wrapMode: Text.Wrap
            font: Theme.bodyMedium
            color: Theme.textMuted
        }

        UiHoverSurface {
            id: planTomorrow
            objectName: "planTomorrow"
            visible: root.afterHours
            verticalPadding: 6
            tapAction: function () { root.model.planTomorrow(); }

            Text {
                text: root.model.planTomorrowText
                font: Theme.styled(Theme.labelMedium, { weight: 600 })
                color: Theme.primaryAccent
            }
        }
    }
}
