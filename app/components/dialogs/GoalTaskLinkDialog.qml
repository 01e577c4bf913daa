import QtQuick
import QtQuick.Controls.Basic
import Kirt

// Links existing tasks to a goal, one tap each, or makes a new task linked to it. Linking and
// making never close the dialog, so several tasks can be linked in one go.
UiCenteredDialog {
    id: root

    property string goalId
    readonly property GoalTaskLinkModel model: GoalTaskLinkModel {
        goalId: root.goalId
        search: searchField.text
    }
        readonly property real windowWidth: root.parent ? root.parent.width : 448
    readonly property real windowHeight: root.parent ? root.parent.height : 640

    shown: true
    wantedWidth: Math.max(280, Math.min(400, root.windowWidth - 48))
    onDismissed: root.shown = false

    function createTask() {
        if (root.model.create(createField.text))
            createField.clear();
    }

    Item {
        implicitHeight: Math.max(320, Math.min(460, root.windowHeight * 0.6))

        Item {
            id: header
            width: parent.width
            height: 56
            UiIcon {
                id: titleIcon
                x: 20
                anchors.verticalCenter: parent.verticalCenter
                glyph: "\ue102" // link
                size: 20
                color: Theme.primaryAccent
            }
            Text {
                objectName: "goalLinkTitle"
                anchors.left: titleIcon.right
                anchors.leftMargin: 10
                anchors.right: closeButton.left
                anchors.verticalCenter: parent.verticalCenter
                text: Tr.t("zoom_goal_link_dialog_title", Tr.isGerman)
                elide: Text.ElideRight
                font: Theme.styled(Theme.titleMedium, { weight: 600 })
                color: Theme.textPrimary
            }
            UiHoverIconButton {
                id: closeButton
                objectName: "goalLinkClose"
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                icon: "\ue1b2" // x
                size: 18
                padding: 6
                semanticLabel: Tr.t("cancel", Tr.isGerman)
                tapAction: () => root.shown = false
            }
        }

        UiTextInput {
            id: searchField
            objectName: "goalLinkSearch"
            x: 20
            y: header.height
            width: parent.width - 40
            prefixIcon: "\ue151" // search
            hint: Tr.t("zoom_goal_link_search_hint", Tr.isGerman)
            focus: true
            Component.onCompleted: searchField.forceActiveFocus()
        }

        ListView {
            id: list
            objectName: "goalLinkList"
            x: 12
            y: searchField.y + searchField.height + 12
            width: parent.width - 24
            height: parent.height - y - footer.height
            clip: true
            model: root.model.openRows.concat(root.model.doneRows.length > 0 ? [{ header: true }] : []).concat(root.model.doneRows)
            boundsBehavior: Flickable.StopAtBounds

            delegate: Loader {
                id: slot
                required property var modelData
                required property int index
                width: list.width
                sourceComponent: slot.modelData.header === true ? doneHeader : row

                Component {
                    id: doneHeader
                    UiSectionHeader {
                        objectName: "goalLinkDoneHeader"
                        leftPadding: 8
                        topPadding: root.model.openRows.length > 0 ? 16 : 0
                        title: root.model.doneHeader
                    }
                }
                Component {
                    id: row
                    UiHoverSurface {
                        objectName: "goalLinkRow_" + slot.modelData.id
                        horizontalPadding: 8
                        verticalPadding: 6
                        alignment: Qt.AlignLeft | Qt.AlignVCenter
                        tapAction: () => root.model.link(slot.modelData.id)

                        Item {
                            width: slot.width - 16
                            implicitHeight: Math.max(32, texts.implicitHeight)
                            Rectangle {
                                id: badge
                                anchors.verticalCenter: parent.verticalCenter
                                width: 30
                                height: 30
                                radius: Theme.radiusControl
                                color: Theme.alpha(slot.modelData.done ? Theme.success : root.model.taskColor, 0.12)
                                UiIcon {
                                    anchors.centerIn: parent
                                    glyph: slot.modelData.done ? "\ue06c" : root.model.taskIcon // check
                                    size: 16
                                    color: slot.modelData.done ? Theme.success : root.model.taskColor
                                }
                            }
                            Column {
                                id: texts
                                anchors.left: badge.right
                                anchors.leftMargin: 10
                                anchors.right: trailing.left
                                anchors.rightMargin: 8
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 2
                                Text {
                                    objectName: "goalLinkRowTitle"
                                    width: parent.width
                                    text: slot.modelData.title
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    font: Theme.styled(Theme.bodyMedium, { weight: 500 })
                                    color: slot.modelData.done ? Theme.textMuted : Theme.textPrimary
                                }
                                Text {
                                    objectName: "goalLinkRowDetails"
                                    visible: slot.modelData.details.length > 0
                                    width: parent.width
                                    text: slot.modelData.details
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    font: Theme.labelSmall
                                    color: Theme.textMuted
                                }
                            }
                            UiIcon {
                                id: trailing
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                glyph: "\ue102" // link
                                size: 16
                                color: Theme.textMuted
                            }
                        }
                    }
                }
            }
        }

        Column {
            objectName: "goalLinkEmpty"
            visible: root.model.openRows.length === 0 && root.model.doneRows.length === 0
            anchors.horizontalCenter: parent.horizontalCenter
            y: list.y + list.height / 2 - height / 2
            width: parent.width - 40
            spacing: 10
            UiIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                glyph: "\ue102" // link
                size: 40
                color: Theme.alpha(Theme.textMuted, 0.35)
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: Tr.t("zoom_goal_link_no_candidates", Tr.isGerman)
                font: Theme.styled(Theme.bodyMedium, { italic: true })
                color: Theme.textMuted
            }
        }

        Item {
            id: footer
            anchors.bottom: parent.bottom
            width: parent.width
            height: 64
            Rectangle { width: parent.width; height: 1; color: Theme.divider }
            UiTextInput {
                id: createField
                objectName: "goalLinkCreateField"
                x: 20
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 40 - 44
                hint: Tr.t("zoom_goal_link_create_hint", Tr.isGerman)
                submitAction: () => root.createTask()
            }
            UiHoverIconButton {
                objectName: "goalLinkCreate"
                anchors.right: parent.right
                anchors.rightMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                icon: "\ue13d" // plus
                size: 20
                padding: 6
                color: Theme.primaryAccent
                semanticLabel: Tr.t("zoom_goal_link_create_hint", Tr.isGerman)
                tapAction: () => root.createTask()
            }
        }
    }
}
