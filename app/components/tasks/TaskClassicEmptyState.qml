import QtQuick
import Kirt

// What the list shows when no task passes: a round icon, a title and a hint, the way out of
// the in-progress filter when it is on, and the button for a new task.
Column {
    id: root

    // The list hands down its own model; alone, the view makes one of its own.
    property TaskClassicListModel model: TaskClassicListModel {}

    signal createRequested()

    spacing: 0

    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 56
        height: 56
        radius: 28
        color: root.model.emptyCircleColor

        UiIcon {
            anchors.centerIn: parent
            glyph: root.model.emptyIcon
            size: 28
            color: Theme.primaryAccent
        }
    }
    Item { width: 1; height: 16 }
    Text {
        objectName: "emptyTitle"
        anchors.horizontalCenter: parent.horizontalCenter
        text: root.model.emptyTitle
        font: Theme.titleMedium
        color: Theme.textPrimary
    }
    Item { width: 1; height: 8 }
    Text {
        objectName: "emptyHint"
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(420, implicitWidth, root.width)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: root.model.emptyHint
        font: Theme.bodyMedium
        color: Theme.textMuted
    }
    Item { width: 1; height: 16 }
    DialogTextButton {
        objectName: "emptyClearInProgress"
        anchors.horizontalCenter: parent.horizontalCenter
        visible: root.model.inProgressOnly
        label: Tr.t("in_progress_filter_clear", Tr.isGerman)
        textColor: Theme.primaryAccent
        tapAction: () => root.model.clearInProgressFilter()
    }
    Item { width: 1; height: 8; visible: root.model.inProgressOnly }
    UiFilledButton {
        objectName: "emptyCreate"
        anchors.horizontalCenter: parent.horizontalCenter
        leadingIcon: "\ue13d" // plus
        label: AppState.tr("create_new_node")
        tapAction: () => root.createRequested()
    }
}
