import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The list form of the board: the open top-level tasks and goals in cards, grouped by when they
// are due under headers that stay pinned while their group is in view, or one flat card for
// the done ones and in review mode; the aging banners above and below, or the empty state.
Item {
    id: root

    signal zoom(string nodeId)
    signal createNode()

    readonly property TaskClassicListModel model: listModel

    TaskClassicListModel {
        id: listModel
        objectName: "listModel"
    }

    ListView {
        id: list
        objectName: "taskList"
        anchors.fill: parent
        visible: !listModel.empty
        model: listModel
        clip: true
        reuseItems: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        section.property: listModel.grouped ? "group" : ""
        section.labelPositioning: ViewSection.InlineLabels | ViewSection.CurrentLabelAtStart
        section.delegate: TaskClassicGroupHeader {
            required property string section
            readonly property var info: listModel.groups[section] ?? ({})
            objectName: "groupHeader_" + section
            width: list.width
            label: info.label ?? ""
            count: info.count ?? 0
            minutesText: info.minutesText ?? ""
            collapsed: info.collapsed ?? false
            isOverdue: info.overdue ?? false
            onToggle: listModel.toggleGroup(section)
        }

        header: Column {
            width: list.width
            topPadding: 8
            TaskAgingReviewBanner {
                objectName: "reviewBanner"
                width: parent.width
                visible: listModel.reviewMode
                height: visible ? implicitHeight : 0
                active: true
                count: listModel.agingCount
                onAction: listModel.setReviewAging(false)
            }
            Item { width: 1; height: listModel.grouped ? 0 : 8 }
        }

        footer: Column {
            width: list.width
            TaskAgingReviewBanner {
                objectName: "agingHint"
                width: parent.width
                visible: listModel.hintShown
                height: visible ? implicitHeight : 0
                active: false
                count: listModel.agingCount
                onAction: listModel.setReviewAging(true)
                onDismiss: listModel.dismissHint()
            }
            // Room for the last row to scroll clear of the floating controls.
            Item { width: 1; height: 80 }
        }

        delegate: Item {
            id: entry
            required property string nodeId
            required property string kind
            required property bool isFirst
            required property bool isLast
            required property bool selected
            required property int childCount
            required property int doneChildCount
            width: list.width
            height: entry.kind === "row" ? row.implicitHeight : 0

            TaskClassicRow {
                id: row
                objectName: "list-row-" + entry.nodeId
                visible: entry.kind === "row"
                width: entry.width
                nodeId: entry.nodeId
                selected: entry.selected
                childCount: entry.childCount
                doneChildCount: entry.doneChildCount
                isFirst: entry.isFirst
                isLast: entry.isLast
                onSelectRequested: listModel.select(entry.nodeId)
                onToggleRequested: listModel.toggleDone(entry.nodeId)
                onPartialDoneRequested: listModel.partialDone(entry.nodeId)
                onZoomRequested: root.zoom(entry.nodeId)
                onScoreRequested: scoreDialog.show(entry.nodeId)
            }
        }
    }

    TaskClassicEmptyState {
        objectName: "emptyState"
        visible: listModel.empty
        anchors.centerIn: parent
        width: Math.min(460, root.width - 48)
        model: listModel
        onCreateRequested: root.createNode()
    }

    ScoreWhyDialog {
        id: scoreDialog
        objectName: "rowScoreDialog"
    }
}
