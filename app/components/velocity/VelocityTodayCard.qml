import QtQuick
import QtQuick.Controls.Basic
import Kirt

// Today's free time, what the measured velocity makes of it, the time bar with its key, what
// is left of the day, and the switch that lets the board plan with the measured rate.
VelocityCard {
    id: root

    property var figures: ({ workDay: false, hasPreview: false, formula: "", doable: "",
        doableColor: "transparent", result: "", plain: "", trackColor: "transparent", freeColor: "transparent",
        freeShare: 0, doableShare: 0, legend: [], rest: "", switchNote: "" })
    property bool switchOn: false

    signal switchToggled(bool value)

    Text {
        text: Tr.t("velocity_today", Tr.isGerman)
        font: Theme.labelMedium
        color: Theme.textMuted
    }

    Item { width: 1; height: 8 }

    Text {
        objectName: "todayNoWorkDay"
        visible: !root.figures.workDay
        width: parent.width
        wrapMode: Text.Wrap
        text: Tr.t("velocity_today_no_work_day", Tr.isGerman)
        font: Theme.bodyMedium
        color: Theme.textPrimary
    }

    Flow {
        objectName: "todayFormula"
        visible: root.figures.workDay && root.figures.hasPreview
        width: parent.width
        spacing: 10

        Text {
            height: doable.height
            verticalAlignment: Text.AlignVCenter
            text: root.figures.formula
            font: Theme.labelMedium
            color: Theme.textPrimary
        }
        UiIcon {
            y: (doable.height - height) / 2
            glyph: "\ue049" // arrow-right
            size: 14
            color: Theme.textMuted
        }
        Text {
            id: doable
            objectName: "todayDoable"
            text: root.figures.doable
            font: Theme.styled(Theme.displaySmall, { weight: 600 })
            color: root.figures.doableColor
        }
        Text {
            objectName: "todayResult"
            height: doable.height
            verticalAlignment: Text.AlignVCenter
            text: root.figures.result
            font: Theme.labelMedium
            color: Theme.textMuted
        }
    }

    Text {
        objectName: "todayPlain"
        visible: root.figures.workDay && !root.figures.hasPreview
        width: parent.width
        wrapMode: Text.Wrap
        text: root.figures.plain
        font: Theme.labelMedium
        color: Theme.textPrimary
    }

    Item { width: 1; height: 10; visible: root.figures.workDay }

    Item {
        objectName: "todayBar"
        visible: root.figures.workDay
        width: parent.width
        height: 8

        Rectangle {
            anchors.fill: parent
            radius: 2
            color: root.figures.trackColor
        }
        Rectangle {
            objectName: "todayBarFree"
            width: parent.width * root.figures.freeShare
            height: parent.height
            radius: 2
            color: root.figures.freeColor
        }
        Rectangle {
            objectName: "todayBarDoable"
            width: parent.width * root.figures.doableShare
            height: parent.height
            radius: 2
            color: root.figures.doableColor
        }
    }

    Item { width: 1; height: 8; visible: root.figures.workDay }

    Flow {
        objectName: "todayLegend"
        visible: root.figures.workDay
        width: parent.width
        spacing: 16

        Repeater {
            model: root.figures.legend
            delegate: Row {
                required property var modelData
                spacing: 0

                VelocityBarLegend {
                    color: modelData.color
                    label: modelData.label
                }
                Text {
                    text: " · " + modelData.value
                    font: Theme.bodySmall
                    color: Theme.textMuted
                }
            }
        }
    }

    Item { width: 1; height: 8; visible: root.figures.rest !== "" }

    Text {
        objectName: "todayRest"
        visible: root.figures.rest !== ""
        width: parent.width
        wrapMode: Text.Wrap
        text: root.figures.rest
        font: Theme.bodySmall
        color: Theme.textMuted
    }

    Item { width: 1; height: 12 }
    Rectangle { width: parent.width; height: 1; color: Theme.divider }
    Item { width: 1; height: 12 }

    Item {
        width: parent.width
        height: Math.max(switchTexts.implicitHeight, throughputSwitch.implicitHeight)

        Column {
            id: switchTexts
            anchors.left: parent.left
            anchors.right: throughputSwitch.left
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2

            Text {
                width: parent.width
                wrapMode: Text.Wrap
                text: Tr.t("velocity_apply_switch", Tr.isGerman)
                font: Theme.styled(Theme.labelMedium, { weight: 600 })
                color: Theme.textPrimary
            }
            Text {
                objectName: "todaySwitchNote"
                visible: root.figures.switchNote !== ""
                width: parent.width
                wrapMode: Text.Wrap
                text: root.figures.switchNote
                font: Theme.bodySmall
                color: Theme.textMuted
            }
        }
        UiSwitch {
            id: throughputSwitch
            objectName: "throughputSwitch"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            checked: root.switchOn
            onToggled: value => root.switchToggled(value)
        }
    }
}
