import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The node's project as a pill that opens the project menu: every project (the current one
// checked), "no project" and the way to the project settings. A choice other than the settings
// goes to `changeAction` with the project id, or "" for none.
Control {
    id: root

    // The node's own project fields: its project id, else the project name it stores.
    property string projectId
    property string projectName
    property var changeAction: null
    readonly property alias menu: menu

    ProjectChipModel {
        id: chip
        projectId: root.projectId
        projectName: root.projectName
    }

    readonly property color contentColor: chip.hasProject ? chip.color : Theme.textMuted
    readonly property bool focusHighlight: root.visualFocus

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    horizontalPadding: 10
    verticalPadding: 4
    Accessible.role: Accessible.ButtonMenu
    Accessible.name: chip.label
    ToolTip.visible: root.hovered && !menu.visible
    ToolTip.delay: Theme.tooltipDelayMs
    ToolTip.text: Tr.t("create_node_project", Tr.isGerman)

    background: Rectangle {
        objectName: "projectChipBackground"
        radius: height / 2
        color: chip.hasProject ? Theme.alpha(chip.color, Theme.isDarkMode ? 0.2 : 0.12)
             : root.hovered ? Theme.hoverFill : "transparent"
        border.width: root.focusHighlight ? 1.5 : chip.hasProject ? 0 : 1
        border.color: root.focusHighlight ? Theme.primaryAccent : Theme.alpha(Theme.textMuted, 0.35)
    }

    contentItem: Row {
        spacing: 0
        Rectangle {
            objectName: "projectDot"
            anchors.verticalCenter: parent.verticalCenter
            width: 7
            height: 7
            radius: 3.5
            color: chip.hasProject ? chip.color : "transparent"
            border.width: chip.hasProject ? 0 : 1
            border.color: Theme.textMuted
        }
        Item { width: 8; height: 1 }
        Text {
            objectName: "projectLabel"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, 170)
            text: chip.label
            elide: Text.ElideRight
            maximumLineCount: 1
            font: Theme.styled(Theme.labelMedium, { weight: 600 })
            color: root.contentColor
        }
        Item { width: 2; height: 1 }
        UiIcon {
            anchors.verticalCenter: parent.verticalCenter
            glyph: "\ue06d" // chevron_down
            size: 14
            color: root.contentColor
        }
    }

    function openMenu() { menu.open(); }
    function choose(value) {
        menu.close();
        if (chip.choose(value) && root.changeAction)
            root.changeAction(value);
    }

    HoverHandler { cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: root.openMenu() }
    Keys.onPressed: event => {
        if (event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter && event.key !== Qt.Key_Space)
            return;
        root.openMenu();
        event.accepted = true;
    }

    UiPopupMenu {
        id: menu
        objectName: "projectMenu"
        y: root.height + 4
        width: 240
        radius: Theme.radiusControl

        Repeater {
            model: chip.entries

            Loader {
                id: slot
                required property var modelData
                width: menu.availableWidth
                sourceComponent: slot.modelData.kind === "empty" ? emptyEntry
                               : slot.modelData.kind === "divider" ? dividerEntry
                               : slot.modelData.kind === "project" ? projectEntry : plainEntry

                Component {
                    id: emptyEntry
                    Text {
                        objectName: "projectMenu_empty"
                        width: slot.width
                        height: 36
                        leftPadding: 12
                        verticalAlignment: Text.AlignVCenter
                        text: Tr.t("project_none_yet", Tr.isGerman)
                        font: Theme.styled(Theme.labelMedium, { italic: true, weight: 400 })
                        color: Theme.textMuted
                    }
                }
                Component {
                    id: dividerEntry
                    Item {
                        objectName: "projectMenu_divider"
                        width: slot.width
                        height: 8
                        Rectangle { anchors.centerIn: parent; width: parent.width - 16; height: 1; color: Theme.divider }
                    }
                }
                Component {
                    id: projectEntry
                    UiMenuEntry {
                        objectName: "projectMenu_" + slot.modelData.value
                        width: slot.width
                        height: 36
                        onClicked: root.choose(slot.modelData.value)
                        Row {
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width
                            spacing: 8
                            Rectangle {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 8
                                height: 8
                                radius: 4
                                color: slot.modelData.color
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width - 16 - (slot.modelData.current ? 22 : 0)
                                text: slot.modelData.name
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font: Theme.styled(Theme.bodyMedium, { weight: slot.modelData.current ? 600 : 500 })
                                color: Theme.textPrimary
                            }
                            UiIcon {
                                objectName: "projectCheck"
                                visible: slot.modelData.current
                                anchors.verticalCenter: parent.verticalCenter
                                glyph: "\ue06c" // check
                                size: 14
                                color: Theme.primaryAccent
                            }
                        }
                    }
                }
                Component {
                    id: plainEntry
                    UiMenuEntry {
                        objectName: "projectMenu_" + slot.modelData.kind
                        width: slot.width
                        height: 36
                        onClicked: root.choose(slot.modelData.value)
                        Row {
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width
                            spacing: 8
                            UiIcon {
                                visible: slot.modelData.kind === "manage"
                                anchors.verticalCenter: parent.verticalCenter
                                glyph: "\ue154" // settings
                                size: 14
                                color: Theme.textMuted
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width - (slot.modelData.kind === "manage" ? 22 : 0)
                                text: slot.modelData.kind === "manage" ? Tr.t("home_project_filter_switcher_manage_projects", Tr.isGerman)
                                                                       : Tr.t("detail_no_project", Tr.isGerman)
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font: Theme.styled(Theme.bodyMedium, { weight: 400 })
                                color: Theme.textMuted
                            }
                        }
                    }
                }
            }
        }
    }
}
