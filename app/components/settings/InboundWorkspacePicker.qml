import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The line that shows the workspace receiving a capture channel's tasks, and, while the user may
// choose among several, opens a menu of them. `changeAction` gets the picked id, or "" for the
// personal workspace.
Item {
    id: root

    // "" stands for the personal workspace.
    property string workspaceId: ""
    property var changeAction: null

    implicitWidth: line.implicitWidth
    implicitHeight: 28

    InboundWorkspacePickerModel {
        id: picker
        workspaceId: root.workspaceId
        enabled: root.enabled
        onPicked: id => { if (root.changeAction) root.changeAction(id); }
    }

    // The dot and the name of a workspace.
    component WorkspaceName: Row {
        id: named

        property color dot
        property string name
        property bool bold: false
        property real maxNameWidth: 240

        spacing: 6

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 8
            height: 8
            radius: 4
            color: named.dot
        }
        Text {
            objectName: "workspaceName"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, named.maxNameWidth)
            text: named.name
            elide: Text.ElideRight
            maximumLineCount: 1
            font: Theme.styled(Theme.bodySmall, { weight: named.bold ? 700 : 500 })
            color: Theme.textPrimary
        }
    }

    Row {
        id: line
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        Text {
            objectName: "workspaceLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: Tr.t("inbound_workspace_label", Tr.isGerman)
            font: Theme.bodySmall
            color: Theme.textMuted
        }

        // Plain text while there is nothing to choose.
        WorkspaceName {
            objectName: "workspacePlain"
            anchors.verticalCenter: parent.verticalCenter
            visible: !picker.opens
            dot: picker.dotColor
            name: picker.name
        }

        UiHoverSurface {
            id: opener
            objectName: "workspaceOpener"
            anchors.verticalCenter: parent.verticalCenter
            visible: picker.opens
            implicitHeight: 28
            radius: 6
            horizontalPadding: 6
            tapAction: () => menu.open()

            Row {
                spacing: 4
                WorkspaceName {
                    anchors.verticalCenter: parent.verticalCenter
                    dot: picker.dotColor
                    name: picker.name
                }
                UiIcon {
                    objectName: "workspaceChevron"
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: "\ue06d" // chevron-down
                    size: 14
                    color: Theme.textMuted
                }
            }
        }
    }

    // Opens 28 px below the line, under the workspace's name.
    UiPopupMenu {
        id: menu
        objectName: "workspaceMenu"
        x: line.x + opener.x
        y: 28
        width: 240

        Repeater {
            model: menu.made ? picker.entries : []

            UiMenuEntry {
                id: entry
                required property var modelData

                objectName: "workspaceEntry_" + entry.modelData.id
                height: 38
                onClicked: {
                    menu.close();
                    picker.pick(entry.modelData.id);
                }

                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    WorkspaceName {
                        anchors.verticalCenter: parent.verticalCenter
                        dot: entry.modelData.color
                        name: entry.modelData.name
                        bold: entry.modelData.current
                        maxNameWidth: 160
                    }
                    UiIcon {
                        visible: entry.modelData.current
                        anchors.verticalCenter: parent.verticalCenter
                        glyph: "\ue06c" // check
                        size: 14
                        color: Theme.primaryAccent
                    }
                }
            }
        }
    }
}
