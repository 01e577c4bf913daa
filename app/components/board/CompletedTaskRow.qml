import QtQuick
import QtQuick.Controls.Basic
import Kirt

// One completed task: a tap on the row opens it, the check and the reopen button reopen it,
// the bin deletes it at once.
Item {
    id: root

    property string title
    property string body
    property string facetGlyph
    property string facetLabel
    property string folder
    property string dateLabel
    property bool holdsOpenWork: false

    signal tapped()
    signal reopen()
    signal remove()

    implicitHeight: content.implicitHeight + 20

    Rectangle {
        anchors.fill: parent
        color: tap.hovered ? Theme.hoverFill : "transparent"
    }

    HoverHandler { id: tap }
    TapHandler { onTapped: root.tapped() }

    UiGhostIconButton {
        id: check
        objectName: "rowCheck"
        x: 6
        y: 6
        icon: "\ue226" // circle_check
        color: Theme.success
        tooltip: Tr.t("completed_tasks_reopen_task", Tr.isGerman)
        pressAction: () => root.reopen()
    }

    Column {
        id: content
        anchors.left: check.right
        anchors.leftMargin: 4
        anchors.right: actions.left
        anchors.rightMargin: 4
        y: 10
        spacing: 3

        Text {
            width: parent.width
            text: root.title
            elide: Text.ElideRight
            font: Theme.styled(Theme.bodyMedium, { strikeout: true })
            color: Theme.textMuted
        }
        Text {
            width: parent.width
            visible: root.body !== ""
            text: root.body
            elide: Text.ElideRight
            maximumLineCount: 1
            font: Theme.bodySmall
            color: Theme.textMuted
        }
        Row {
            width: parent.width
            spacing: 4

            UiIcon { glyph: root.facetGlyph; size: 12; color: Theme.textMuted; anchors.verticalCenter: parent.verticalCenter }
            Text {
                text: root.facetLabel
                font: Theme.labelSmall
                color: Theme.textMuted
            }
            UiIcon {
                visible: root.folder !== ""
                glyph: "\ue0d7" // folder
                size: 12
                color: Theme.textMuted
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                visible: root.folder !== ""
                width: Math.min(implicitWidth, 120)
                text: root.folder
                elide: Text.ElideRight
                font: Theme.labelSmall
                color: Theme.textMuted
            }
            Text {
                objectName: "rowDate"
                text: "· " + root.dateLabel
                font: Theme.labelSmall
                color: Theme.textMuted
            }
        }
        Row {
            objectName: "openWorkWarning"
            visible: root.holdsOpenWork
            spacing: 4

            UiIcon { glyph: "\ue193"; size: 12; color: Theme.warning; anchors.verticalCenter: parent.verticalCenter } // triangle_alert
            Text {
                text: Tr.t("completed_holds_open_work", Tr.isGerman)
                font: Theme.labelSmall
                color: Theme.warningText

                HoverHandler { id: warningHover }
                ToolTip.visible: warningHover.hovered
                ToolTip.text: Tr.t("completed_holds_open_work_hint", Tr.isGerman)
            }
        }
    }

    Row {
        id: actions
        anchors.right: parent.right
        anchors.rightMargin: 8
        y: 6

        UiGhostIconButton {
            objectName: "rowReopen"
            icon: "\ue148" // rotate_ccw
            tooltip: Tr.t("completed_tasks_reopen_task", Tr.isGerman)
            pressAction: () => root.reopen()
        }
        UiGhostIconButton {
            objectName: "rowDelete"
            icon: "\ue18e" // trash_2
            color: Theme.danger
            tooltip: Tr.t("completed_tasks_delete_permanently", Tr.isGerman)
            pressAction: () => root.remove()
        }
    }
}
