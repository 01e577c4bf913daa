import QtQuick
import Kirt

// One CalDAV meeting: its calendar, time, place and description, and the button that makes a
// task of it through the caller's own operation.
UiDraggableDialog {
    id: root

    property string meetingId
    // Called with the meeting's id before the window closes.
    property var createTaskAction: null
    readonly property MeetingDetailModel model: meeting

    MeetingDetailModel {
        id: meeting
        meetingId: root.meetingId
    }

    icon: "\ue1a4" // users
    color: meeting.color
    title: meeting.title

    subtitle: Row {
        spacing: 6
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 8
            height: 8
            radius: 4
            color: meeting.color
        }
        Text {
            objectName: "meetingAccount"
            anchors.verticalCenter: parent.verticalCenter
            text: meeting.accountName
            font: Theme.labelSmall
            color: meeting.color
        }
        Text {
            objectName: "meetingTentative"
            visible: meeting.tentative
            anchors.verticalCenter: parent.verticalCenter
            text: Tr.t("meeting_tentative_badge", Tr.isGerman)
            font: Theme.labelSmall
            color: Theme.textMuted
        }
    }

    body: Column {
        spacing: 12
        MeetingTimeBox {
            width: parent.width
            text: meeting.timeText
            duration: meeting.durationText
        }
        MeetingInfoLine {
            objectName: "meetingLocation"
            visible: meeting.location.length > 0
            width: parent.width
            icon: "\ue111" // map-pin
            text: meeting.location
        }
        Text {
            visible: meeting.description.length > 0
            text: Tr.t("meeting_detail_description", Tr.isGerman)
            font: Theme.styled(Theme.labelMedium, { weight: 600 })
            color: Theme.textSecondary
        }
        Rectangle {
            objectName: "meetingDescription"
            visible: meeting.description.length > 0
            width: parent.width
            height: description.implicitHeight + 20
            radius: Theme.radiusControl
            color: "transparent"
            border.width: 1
            border.color: Theme.divider
            Text {
                id: description
                x: 10
                y: 10
                width: parent.width - 20
                text: meeting.description
                wrapMode: Text.Wrap
                font: Theme.bodySmall
                color: Theme.textPrimary
            }
        }
    }

    leadingAction: UiFilledButton {
        objectName: "meetingAddTask"
        leadingIcon: "\ue2bc" // calendar-plus
        label: Tr.t("meeting_detail_add_as_fenzo_task", Tr.isGerman)
        tapAction: () => {
            const action = root.createTaskAction;
            const id = meeting.meetingId;
            if (typeof action === "function")
                action(id);
            root.close();
        }
    }

    actions: [
        DialogTextButton {
            objectName: "meetingClose"
            label: Tr.t("completed_tasks_close", Tr.isGerman)
            tapAction: () => root.close()
        }
    ]
}
