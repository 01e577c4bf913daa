import QtQuick
import QtQuick.Controls.Basic
import Kirt

// A free note about the reviewed day: taken from the state after the first frame, saved when
// the field is left, when the card moves to another day, and when the field goes away.
ScrollView {
    id: root

    // The reviewed day as ISO text.
    property string isoDay
    readonly property alias model: note

    // Between two and five lines; beyond five the field scrolls.
    readonly property real lineHeight: fontMetrics.lineSpacing
    implicitHeight: Math.min(Math.max(area.contentHeight, 2 * root.lineHeight), 5 * root.lineHeight)
                    + area.topPadding + area.bottomPadding

    DayReviewNoteModel {
        id: note
        isoDay: root.isoDay
        focused: area.activeFocus
    }

    FontMetrics {
        id: fontMetrics
        font: area.font
    }

    Component.onCompleted: Qt.callLater(note.takeFromState)

    TextArea {
        id: area
        objectName: "dayReviewNote"
        text: note.text
        placeholderText: Tr.t("day_review_note_hint", Tr.isGerman)
        placeholderTextColor: Theme.textMuted
        wrapMode: TextEdit.Wrap
        font: Theme.bodyMedium
        color: Theme.textPrimary
        padding: 8
        onTextChanged: {
            if (area.length > note.maxLength)
                area.remove(note.maxLength, area.length);
            note.text = area.text;
        }
        background: Rectangle {
            radius: Theme.radiusControl
            color: "transparent"
            border.width: 1
            border.color: Theme.divider
        }
    }
}
