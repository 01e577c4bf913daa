import QtQuick
import QtQuick.Layouts
import Kirt

// The review of one day: what was done as planned and besides, what stayed open and what was
// rescheduled, the day's minutes and planning, its note, and closing it.
Rectangle {
    id: root

    // The panel hands down its own model; alone, the card shows an empty one.
    property DayReviewModel model: DayReviewModel {}

    implicitHeight: content.implicitHeight + 2 * 16
    radius: Theme.radiusCard
    color: Theme.card
    border.width: 1
    border.color: Theme.divider

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 16
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            UiIcon {
                glyph: "\ue304" // calendar-clock
                size: 18
                color: Theme.primaryAccent
            }

            Text {
                objectName: "dayReviewTitle"
                text: root.model.title
                font: Theme.titleSmall
                color: Theme.textPrimary
            }

            Text {
                objectName: "dayReviewClosed"
                visible: root.model.closed
                text: Tr.t("day_review_closed", Tr.isGerman)
                font: Theme.bodySmall
                color: Theme.textMuted
            }

            Item { Layout.fillWidth: true }

            UiHoverIconButton {
                objectName: "dayReviewPrev"
                icon: "\ue06e" // chevron-left
                size: 16
                color: Theme.textMuted
                semanticLabel: Tr.t("day_review_prev", Tr.isGerman)
                tapAction: () => root.model.previousDay()
            }

            UiHoverIconButton {
                objectName: "dayReviewNext"
                icon: "\ue06f" // chevron-right
                size: 16
                color: root.model.nextColor
                semanticLabel: Tr.t("day_review_next", Tr.isGerman)
                tapAction: () => root.model.nextDay()
            }

            UiHoverIconButton {
                objectName: "dayReviewHide"
                icon: "\ue1b2" // x
                size: 16
                color: Theme.textMuted
                semanticLabel: Tr.t("day_review_hide", Tr.isGerman)
                tapAction: () => root.model.hide()
            }
        }

        Text {
            objectName: "dayReviewMinutes"
            Layout.fillWidth: true
            visible: text.length > 0
            text: root.model.minutesLine
            font: Theme.bodySmall
            color: Theme.textMuted
            wrapMode: Text.Wrap
        }

        Text {
            objectName: "dayReviewTimeline"
            Layout.fillWidth: true
            visible: text.length > 0
            text: root.model.timelineLine
            font: Theme.bodySmall
            color: Theme.textMuted
            wrapMode: Text.Wrap
        }

        Repeater {
            model: [
                { key: "day_review_done_band", rows: root.model.donePlannedRows },
                { key: "day_review_done_spontaneous", rows: root.model.doneBesidesRows },
                { key: "day_review_open", rows: root.model.openRows }
            ]

            ColumnLayout {
                id: section
                required property var modelData
                objectName: "dayReviewSection_" + modelData.key
                Layout.fillWidth: true
                visible: modelData.rows.length > 0
                spacing: 6

                Text {
                    Layout.topMargin: 4
                    text: Tr.t(section.modelData.key, Tr.isGerman)
                    font: Theme.styled(Theme.labelMedium, { weight: 600 })
                    color: Theme.textMuted
                }

                Repeater {
                    model: section.modelData.rows

                    DayReviewTaskRow {
                        required property var modelData
                        Layout.fillWidth: true
                        objectName: "dayReviewRow_" + modelData.id
                        title: modelData.title
                        icon: modelData.icon
                        carriedText: modelData.carriedText
                        carriedColor: modelData.carriedColor
                        stateText: modelData.stateText
                        actions: modelData.actions
                        actionIconColor: root.model.actionIconColor
                        actionTapped: (kind) => root.model.act(kind, modelData.id)
                    }
                }
            }
        }

        ColumnLayout {
            id: rescheduled
            objectName: "dayReviewRescheduled"
            property bool expanded: false
            Layout.fillWidth: true
            visible: root.model.rescheduledRows.length > 0
            spacing: 6

            UiHoverSurface {
                objectName: "dayReviewRescheduledToggle"
                Layout.fillWidth: true
                alignment: Qt.AlignLeft | Qt.AlignVCenter
                horizontalPadding: 0
                verticalPadding: 4
                tapAction: () => rescheduled.expanded = !rescheduled.expanded

                Row {
                    spacing: 4

                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.model.rescheduledTitle
                        font: Theme.styled(Theme.labelMedium, { weight: 600 })
                        color: Theme.textMuted
                    }

                    UiIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        glyph: rescheduled.expanded ? "\ue070" : "\ue06d" // chevron-up / chevron-down
                        size: 14
                        color: Theme.textMuted
                    }
                }
            }

            Repeater {
                model: rescheduled.expanded ? root.model.rescheduledRows : []

                DayReviewTaskRow {
                    required property var modelData
                    Layout.fillWidth: true
                    objectName: "dayReviewRow_" + modelData.id
                    title: modelData.title
                    icon: modelData.icon
                    carriedText: ""
                    carriedColor: Theme.textMuted
                    stateText: ""
                    actions: []
                    actionIconColor: root.model.actionIconColor
                }
            }
        }

        Text {
            objectName: "dayReviewEmpty"
            Layout.fillWidth: true
            visible: root.model.empty
            text: Tr.t("day_review_empty", Tr.isGerman)
            font: Theme.bodySmall
            color: Theme.textMuted
            wrapMode: Text.Wrap
        }

        DayReviewNoteField {
            id: noteField
            Layout.fillWidth: true
            Layout.topMargin: 4
            isoDay: root.model.isoDay
            Component.onCompleted: root.model.noteModel = noteField.model
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 4

            Item { Layout.fillWidth: true }

            UiPillButton {
                objectName: "dayReviewReopen"
                visible: root.model.closed
                label: Tr.t("day_review_reopen", Tr.isGerman)
                tapAction: () => root.model.reopen()
            }

            UiFilledButton {
                objectName: "dayReviewClose"
                visible: !root.model.closed
                label: Tr.t("day_review_close", Tr.isGerman)
                tapAction: () => root.model.closeDay()
            }
        }
    }
}
