import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kirt

// The completed tasks, newest first, with a search; each can be opened, reopened or deleted,
// and all of them reopened or cleared after a question.
Item {
    id: root

    signal closeRequested()

    readonly property CompletedTasksModel model: completed

    implicitWidth: 420
    implicitHeight: 640

    CompletedTasksModel {
        id: completed
        objectName: "completedModel"
    }

    UiShadow {
        anchors.fill: panel
        color: Theme.overlayShadow.color
        offsetX: Theme.overlayShadow.offsetX
        offsetY: Theme.overlayShadow.offsetY
        blur: Theme.overlayShadow.blur
    }

    Rectangle {
        id: panel
        anchors.fill: parent
        color: Theme.card
    }

    Rectangle {
        width: 1
        height: parent.height
        color: Theme.divider
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 1
        spacing: 0

        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 56

            Row {
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8

                UiIcon { glyph: "\ue226"; size: 18; color: Theme.success; anchors.verticalCenter: parent.verticalCenter } // circle_check
                Text {
                    text: Tr.t("completed_tasks_completed_tasks", Tr.isGerman)
                    font: Theme.titleMedium
                    color: Theme.textPrimary
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    objectName: "completedCount"
                    text: completed.totalCount
                    font: Theme.labelMedium
                    color: Theme.textMuted
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            UiGhostIconButton {
                objectName: "completedCloseIcon"
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                icon: "\ue1b2" // x
                tooltip: Tr.t("completed_tasks_close", Tr.isGerman)
                pressAction: () => root.closeRequested()
            }
        }
        Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: Theme.divider }

        TextField {
            id: search
            objectName: "completedSearch"
            Layout.fillWidth: true
            Layout.margins: 12
            leftPadding: 34
            rightPadding: 34
            topPadding: 8
            bottomPadding: 8
            placeholderText: Tr.t("completed_tasks_search_completed_tasks", Tr.isGerman)
            placeholderTextColor: Theme.textMuted
            color: Theme.textPrimary
            font: Theme.labelMedium
            onTextEdited: completed.searchQuery = search.text
            background: Rectangle {
                radius: Theme.radiusControl
                color: Theme.card
                border.color: search.activeFocus ? Theme.primaryAccent : Theme.divider
            }

            UiIcon {
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                glyph: "\ue151" // search
                size: 16
                color: Theme.textMuted
            }
            UiGhostIconButton {
                objectName: "completedSearchClear"
                visible: completed.searching
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                implicitHeight: 28
                icon: "\ue1b2" // x
                pressAction: () => {
                    search.clear();
                    completed.searchQuery = "";
                }
            }
        }
        Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: Theme.divider }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ListView {
                id: list
                objectName: "completedList"
                anchors.fill: parent
                clip: true
                visible: list.count > 0
                model: completed.rows
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                delegate: CompletedTaskRow {
                    required property var modelData
                    required property int index
                    objectName: "completedRow_" + modelData.id
                    width: list.width
                    title: modelData.title
                    body: modelData.body
                    facetGlyph: modelData.facetGlyph
                    facetLabel: modelData.facetLabel
                    folder: modelData.folder
                    dateLabel: modelData.dateLabel
                    holdsOpenWork: modelData.holdsOpenWork
                    onTapped: completed.select(modelData.id)
                    onReopen: completed.reopen(modelData.id)
                    onRemove: completed.remove(modelData.id)

                    Rectangle {
                        x: 16
                        width: parent.width - 32
                        height: 1
                        anchors.bottom: parent.bottom
                        visible: index < list.count - 1
                        color: Theme.divider
                    }
                }
            }

            Column {
                objectName: "completedEmpty"
                visible: list.count === 0
                anchors.centerIn: parent
                width: parent.width - 48
                spacing: 8

                UiIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    glyph: completed.emptyGlyph
                    size: 32
                    color: Theme.textMuted
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: completed.emptyTitle
                    font: Theme.titleSmall
                    color: Theme.textPrimary
                }
                Text {
                    objectName: "completedEmptyText"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: completed.emptyText
                    font: Theme.bodySmall
                    color: Theme.textMuted
                }
            }
        }

        Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: Theme.divider }
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 56

            Row {
                anchors.left: parent.left
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                visible: completed.totalCount > 0

                DialogTextButton {
                    objectName: "reopenAll"
                    label: Tr.t("completed_tasks_reopen_all", Tr.isGerman)
                    textColor: Theme.primaryAccent
                    tapAction: () => { reopenAllQuestion.shown = true; }
                    ToolTip.visible: hovered
                    ToolTip.delay: Theme.tooltipDelayMs
                    ToolTip.text: Tr.t("completed_tasks_reopen_all_completed_tasks", Tr.isGerman)
                }
                DialogTextButton {
                    objectName: "clearAll"
                    label: Tr.t("completed_tasks_clear_all", Tr.isGerman)
                    textColor: Theme.danger
                    tapAction: () => { clearAllQuestion.shown = true; }
                    ToolTip.visible: hovered
                    ToolTip.delay: Theme.tooltipDelayMs
                    ToolTip.text: Tr.t("completed_tasks_delete_all_completed_tasks", Tr.isGerman)
                }
            }
            UiFilledButton {
                id: closeButton
                objectName: "completedClose"
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                label: Tr.t("completed_tasks_close", Tr.isGerman)
                textColor: completed.closeTextColor
                tapAction: () => root.closeRequested()
            }
        }
    }

    CompletionQuestionDialog {
        id: reopenAllQuestion
        objectName: "reopenAllQuestion"
        icon: "\ue148" // rotate_ccw
        title: Tr.t("completed_tasks_reopen_all_tasks", Tr.isGerman)
        bodyText: Tr.t("completed_tasks_restore_all_completed_tasks", Tr.isGerman)
        noLabel: Tr.t("cancel", Tr.isGerman)
        yesLabel: Tr.t("completed_tasks_reopen_all", Tr.isGerman)
        onDismissed: reopenAllQuestion.shown = false
        onAnswered: yes => {
            reopenAllQuestion.shown = false;
            if (yes)
                completed.reopenAll();
        }
    }
    CompletionQuestionDialog {
        id: clearAllQuestion
        objectName: "clearAllQuestion"
        icon: "\ue18e" // trash_2
        iconColor: Theme.danger
        yesColor: Theme.danger
        title: Tr.t("completed_tasks_clear_completed_tasks", Tr.isGerman)
        bodyText: Tr.t("completed_tasks_permanently_delete_all_completed", Tr.isGerman)
        noLabel: Tr.t("cancel", Tr.isGerman)
        yesLabel: Tr.t("completed_tasks_delete_all", Tr.isGerman)
        onDismissed: clearAllQuestion.shown = false
        onAnswered: yes => {
            clearAllQuestion.shown = false;
            if (yes)
                completed.clearAll();
        }
    }
}
