import QtQuick
import Kirt

// The twelve weeks, newest first: a week with completed tasks opens into its days and a day
// into its tasks.
VelocityCard {
    id: root

    property var rows: []

    signal toggleWeek(string key)
    signal toggleDay(string key)

    Text {
        text: Tr.t("velocity_weeks_title", Tr.isGerman)
        font: Theme.labelMedium
        color: Theme.textMuted
    }

    Item { width: 1; height: 8 }

    VelocityRowColumns {
        x: 8
        width: parent.width - 16
        free: Tr.t("velocity_col_free", Tr.isGerman)
        done: Tr.t("velocity_col_done", Tr.isGerman)
        ratio: Tr.t("velocity_col_ratio", Tr.isGerman)
        isHeader: true
        Item { implicitHeight: 1 }
    }

    Item { width: 1; height: 6 }

    Repeater {
        model: root.rows
        delegate: Column {
            id: week
            required property var modelData
            required property int index
            objectName: "week_" + modelData.key
            width: root.width - 32
            topPadding: week.index === 0 ? 0 : 8

            Rectangle {
                objectName: "weekRow"
                width: parent.width
                height: weekColumns.implicitHeight + 16
                radius: 8
                color: Theme.alpha(Theme.page, 0.6)

                HoverHandler {
                    enabled: week.modelData.hasDays
                    cursorShape: Qt.PointingHandCursor
                }
                TapHandler {
                    enabled: week.modelData.hasDays
                    onTapped: root.toggleWeek(week.modelData.key)
                }

                VelocityRowColumns {
                    id: weekColumns
                    x: 8
                    y: 8
                    width: parent.width - 16
                    free: week.modelData.free
                    done: week.modelData.done
                    doneNote: week.modelData.doneNote
                    ratio: week.modelData.ratio
                    bold: true

                    Row {
                        width: parent.width
                        spacing: 6

                        UiIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            glyph: week.modelData.icon
                            size: 16
                            color: Theme.textMuted
                        }
                        Text {
                            id: weekLabel
                            anchors.verticalCenter: parent.verticalCenter
                            text: week.modelData.label
                            font: Theme.styled(Theme.labelMedium, { weight: 600 })
                            color: Theme.textPrimary
                        }
                        Text {
                            objectName: "weekSubtitle"
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.max(0, parent.width - 16 - weekLabel.implicitWidth - 12)
                            elide: Text.ElideRight
                            text: week.modelData.subtitle
                            font: Theme.bodySmall
                            color: Theme.textMuted
                        }
                    }
                }
            }

            Repeater {
                model: week.modelData.days
                delegate: VelocityDayRow {
                    required property var modelData
                    objectName: "day_" + modelData.key
                    width: week.width
                    day: modelData
                    onToggle: root.toggleDay(modelData.key)
                }
            }
        }
    }
}
