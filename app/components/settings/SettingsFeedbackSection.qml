import QtQuick
import Kirt

// The help section's feedback card: send a message, give feedback, read the roadmap and see
// what is new, each a section of the feedback board opened in the app's web-view dialog. The
// last row carries the dot of unread news.
UiHelpCard {
    id: root

    // Whether there is unread news; nothing reports it yet, so the dot stays away by default.
    property bool unread: false
    readonly property SettingsFeedbackModel model: feedback

    icon: "\ue235" // megaphone
    title: feedback.texts.feedback_title ?? ""
    subtitle: feedback.texts.feedback_intro ?? ""

    SettingsFeedbackModel {
        id: feedback
        objectName: "feedbackModel"
    }

    UiHelpRow {
        objectName: "feedbackRow_messages"
        icon: feedback.rows[0].icon
        title: feedback.rows[0].title
        subtitle: feedback.rows[0].subtitle
        tapAction: () => feedback.open("messages")
    }
    UiHelpRow {
        objectName: "feedbackRow_feedback"
        icon: feedback.rows[1].icon
        title: feedback.rows[1].title
        subtitle: feedback.rows[1].subtitle
        tapAction: () => feedback.open("feedback")
    }
    UiHelpRow {
        objectName: "feedbackRow_roadmap"
        icon: feedback.rows[2].icon
        title: feedback.rows[2].title
        subtitle: feedback.rows[2].subtitle
        tapAction: () => feedback.open("roadmap")
    }
    UiHelpRow {
        objectName: "feedbackRow_updates"
        icon: feedback.rows[3].icon
        title: feedback.rows[3].title
        subtitle: feedback.rows[3].subtitle
        tapAction: () => feedback.open("updates")
        trailing: Row {
            spacing: 8

            UserjotUnreadDot {
                objectName: "feedbackUnreadDot"
                anchors.verticalCenter: parent.verticalCenter
                unread: root.unread
                size: 8
                dotColor: Theme.primaryAccent
            }
            UiIcon {
                anchors.verticalCenter: parent.verticalCenter
                glyph: "\ue06f" // chevron_right
                size: 16
                color: Theme.textMuted
            }
        }
    }
}
