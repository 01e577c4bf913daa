import QtQuick
import Kirt

// One synced Google or Microsoft 365 event: when and where it is, who organises it, its series
// rule when it recurs, a link to its calendar page and the button that adds it as a task.
UiDraggableDialog {
    id: root

    property string eventId
    readonly property SyncedEventDetailModel model: event

    SyncedEventDetailModel {
        id: event
        eventId: root.eventId
        onCloseRequested: root.close()
    }

    icon: "\ue063" // calendar
    color: event.brandColor
    title: event.title

    subtitle: Row {
        spacing: 6
        UiIcon {
            anchors.verticalCenter: parent.verticalCenter
            glyph: "\ue2b9" // calendar-days
            size: 12
            color: event.brandColor
        }
        Text {
            objectName: "meetingSource"
            anchors.verticalCenter: parent.verticalCenter
            text: event.sourceLine
            font: Theme.labelSmall
            color: event.brandColor
        }
    }

    body: Column {
        spacing: 12
        MeetingTimeBox {
            width: parent.width
            text: event.timeText
            duration: event.showDuration ? event.durationText : ""
        }
        MeetingInfoLine {
            objectName: "meetingLocation"
            visible: event.location.length > 0
            width: parent.width
            icon: "\ue111" // map-pin
            text: event.location
        }
        MeetingInfoLine {
            objectName: "meetingOrganizer"
            visible: event.organizerLine.length > 0
            width: parent.width
            icon: "\ue19f" // user
            text: event.organizerLine
        }
        CalendarSeriesRuleRow {
            objectName: "meetingSeriesRule"
            visible: event.recurring
            width: parent.width
            source: event.source
            sourceUid: event.sourceUid
            subject: event.subject
        }
    }

    leadingAction: UiCompactButton {
        objectName: "meetingOpenWeb"
        visible: event.hasWebLink
        icon: "\ue0b9" // external-link
        label: event.openLabel
        pressAction: () => event.openWebLink()
    }

    actions: [
        UiFilledButton {
            id: convert
            objectName: "meetingConvert"
            enabled: !event.creating
            busy: event.creating
            spinning: event.creating
            fillColor: event.buttonColor
            leadingIcon: event.buttonIcon
            label: event.buttonLabel
            tapAction: () => event.activate()
        }
    ]
}
