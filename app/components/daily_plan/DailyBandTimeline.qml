import QtQuick
import Kirt

// The band column of the daily plan: the suggestions card while nothing is laid out, the
// timeline (the rows in order in front of the band's vertical rule) and the block of what no
// longer fits.
Column {
    id: root

    property DailyBandRowsModel model: ownModel

    spacing: 0

    DailyBandRowsModel { id: ownModel }

    DailyBandSuggestions {
        objectName: "suggestions"
        width: root.width
        visible: root.model.suggestions.length > 0
        model: root.model
    }
    Item {
        width: 1
        height: 16
        visible: root.model.suggestions.length > 0
    }

    Item {
        id: timeline
        objectName: "timeline"
        width: root.width
        height: rows.implicitHeight

        Rectangle {
            objectName: "rule"
            x: 76
            y: 14
            width: 2
            height: Math.max(0, timeline.height - 14 - 22)
            color: Theme.divider
        }

        Column {
            id: rows
            width: timeline.width

            Repeater {
                model: root.model.rows

                Loader {
                    id: bandRow
                    required property var modelData
                    objectName: "row_" + modelData.key
                    width: rows.width
                    sourceComponent: root.componentOf(modelData.kind)

                    Binding {
                        target: bandRow.item
                        when: bandRow.item !== null
                        property: "row"
                        value: bandRow.modelData
                    }
                }
            }
        }
    }

    Column {
        objectName: "rest"
        width: root.width
        visible: root.model.hasRest

        Item { width: 1; height: 24 }
        Text {
            objectName: "restTitle"
            x: 58
            width: root.width - 58
            text: root.model.restTitle
            wrapMode: Text.Wrap
            font: Theme.titleSmall
            color: Theme.danger
        }
        Item { width: 1; height: 8 }
        Repeater {
            model: root.model.restRows

            Loader {
                id: restRow
                required property var modelData
                objectName: "rest_" + modelData.key
                width: root.width
                sourceComponent: root.componentOf(modelData.kind)

                Binding {
                    target: restRow.item
                    when: restRow.item !== null
                    property: "row"
                    value: restRow.modelData
                }
            }
        }
        Item { width: 1; height: 4 }
        Text {
            objectName: "restHint"
            x: 58
            width: root.width - 58
            text: root.model.restHint
            wrapMode: Text.Wrap
            font: Theme.styled(Theme.labelMedium, { weight: 400 })
            color: Theme.textMuted
        }
    }

    function componentOf(kind) {
        switch (kind) {
        case "task": return taskRow;
        case "break": return breakRow;
        case "block": return blockRow;
        case "released": return releasedRow;
        case "air": return airZone;
        case "pastMeeting": return pastMeetingRow;
        case "pastBreak": return pastBreakRow;
        case "doneTask": return doneTaskRow;
        case "workedTask": return workedTaskRow;
        case "toggle": return toggleRow;
        default: return markerRow;
        }
    }

    Component {
        id: taskRow
        DailyBandTaskRow { model: root.model }
    }
    Component {
        id: breakRow
        DailyBandBreakRow { model: root.model }
    }
    Component {
        id: blockRow
        DailyBandBlockRow { model: root.model }
    }
    Component {
        id: releasedRow
        DailyBandReleasedRow { model: root.model }
    }
    Component {
        id: airZone
        DailyBandAirZone { model: root.model }
    }
    Component {
        id: pastMeetingRow
        DailyBandPastMeetingRow { model: root.model }
    }
    Component {
        id: pastBreakRow
        DailyBandPastBreakRow { model: root.model }
    }

    // Now, start of work and end of work: a dot on the rule, the clock time and a label.
    Component {
        id: markerRow
        DailyBandRow {
            id: marker
            property var row: ({})
            time: marker.row.time || ""
            emphasised: marker.row.emphasised || false
            leading: DailyBandDot {
                color: marker.row.dotColor || Theme.textMuted
                size: marker.row.dotSize || 10
                filled: marker.row.dotFilled || false
                ringed: marker.row.dotRinged || false
            }
            content: Item {
                height: 40
                Text {
                    objectName: "markerText"
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    text: marker.row.text || ""
                    font: Theme.styled(Theme.bodyMedium, { weight: 500 })
                    color: marker.row.textColor || Theme.textMuted
                }
            }
        }
    }

    // Opens and closes the list of what is already behind.
    Component {
        id: toggleRow
        DailyBandRow {
            id: toggle
            property var row: ({})
            content: Item {
                height: 36
                UiHoverSurface {
                    objectName: "soFarToggle"
                    x: 4
                    anchors.verticalCenter: parent.verticalCenter
                    height: 28
                    tapAction: () => root.model.toggleShowPast()

                    Row {
                        spacing: 4
                        UiIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            glyph: toggle.row.open ? "\ue06d" : "\ue06f" // chevron-down, chevron-right
                            size: 14
                            color: Theme.textMuted
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: toggle.row.text || ""
                            font: Theme.styled(Theme.labelMedium, { weight: 600 })
                            color: Theme.textMuted
                        }
                    }
                }
            }
        }
    }

    // A task of the plan that is done: tapping its mark reopens it.
    Component {
        id: doneTaskRow
        DailyBandRow {
            id: done
            property var row: ({})
            leading: Item {
                width: 40
                height: 40
                Rectangle {
                    objectName: "doneMark"
                    anchors.centerIn: parent
                    width: 18
                    height: 18
                    radius: 9
                    color: Theme.success
                    UiIcon {
                        anchors.centerIn: parent
                        glyph: "\ue06c" // check
                        size: 12
                        color: Theme.page
                    }
                    Accessible.role: Accessible.Button
                    Accessible.name: Tr.t("daily_band_uncheck", Tr.isGerman)
                    TapHandler {
                        gesturePolicy: TapHandler.ReleaseWithinBounds
                        onTapped: root.model.tick(done.row.nodeId)
                    }
                    HoverHandler { cursorShape: Qt.PointingHandCursor }
                }
            }
            content: Item {
                height: 40
                Text {
                    x: 12
                    y: 8
                    width: parent.width - 24
                    elide: Text.ElideRight
                    text: done.row.text || ""
                    font: Theme.styled(Theme.bodyMedium, { strikeout: true })
                    color: Theme.textMuted
                }
            }
        }
    }

    // A task with a work session ticked off today: tapping its mark logs more.
    Component {
        id: workedTaskRow
        DailyBandRow {
            id: worked
            property var row: ({})
            leading: Item {
                width: 40
                height: 40
                UiIcon {
                    objectName: "workedMark"
                    anchors.centerIn: parent
                    glyph: "\ue4b1" // circle-dot-dashed
                    size: 18
                    color: Theme.primaryAccent
                    Accessible.role: Accessible.Button
                    Accessible.name: Tr.t("daily_band_check", Tr.isGerman)
                    TapHandler {
                        gesturePolicy: TapHandler.ReleaseWithinBounds
                        onTapped: root.model.partialDone(worked.row.nodeId)
                    }
                    HoverHandler { cursorShape: Qt.PointingHandCursor }
                }
            }
            content: Item {
                height: 40
                Text {
                    x: 12
                    y: 8
                    width: parent.width - 24
                    elide: Text.ElideRight
                    text: worked.row.text || ""
                    font: Theme.bodyMedium
                    color: Theme.textMuted
                }
            }
        }
    }
}
