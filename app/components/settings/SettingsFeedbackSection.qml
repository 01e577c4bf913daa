import QtQuick
import Kirt

// The help section's feedback card: send a message, give feedback, read the roadmap and see
// what is new, each a section of the feedback board opened in the app's web-view dialog. The
// last row carries the dot of unread news.
UiHelpCard {
    id: root

    // Whether there is unread news; nothing reports it yet, so the dot stays away by default.
    property bool unread: false
    // Made as a property: the card's children are its rows.
    readonly property SettingsFeedbackModel model: SettingsFeedbackModel { objectName: "feedbackModel" }

    icon: "\ue235" // megaphone
    title: root.model.texts.feedback_title ?? ""
    subtitle: root.model.texts.feedback_intro ?? ""

    UiHelpRow {
        objectName: "feedbackRow_messages"
        icon: root.model.rows[0].icon
        title: root.model.rows[0].title
        subtitle: root.model.rows[0].subtitle
        tapAction: () => root.model.open("messages")
    }
    UiHelpRow {
        objectName: "feedbackRow_feedback"
        icon: root.model.rows[1].icon
        title: root.model.rows[1].title
        subtitle: root.model.rows[1].subtitle
        tapAction: () => root.model.open("feedback")
    }
    UiHelpRow {
        objectName: "feedbackRow_roadmap"
        icon: root.model.rows[2].icon
        title: root.model.rows[2].title
        subtitle: root.model.rows[2].subtitle
        tapAction: () => root.model.open("roadmap")
    }
    UiHelpRow {
        objectName: "feedbackRow_updates"
        icon: root.model.rows[3].icon
        title: root.model.rows[3].title
        subtitle: root.model.rows[3].subtitle
        tapAction: () => root.model.open("updates")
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
