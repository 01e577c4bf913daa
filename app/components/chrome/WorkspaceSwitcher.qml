import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The active workspace with a menu to switch to another one or to manage them. Takes no space
// while no workspace is loaded.
Item {
    id: root

    property bool isDark: Theme.isDarkMode

    signal openSettings(string key)

    readonly property alias model: switcher
    readonly property alias menu: menu

    WorkspaceSwitcherModel {
        id: switcher
        onOpenSettings: key => root.openSettings(key)
    }

    visible: switcher.visible
    implicitWidth: switcher.visible ? Math.min(200, button.implicitWidth) : 0
    implicitHeight: 32

    UiHoverSurface {
        id: button
        objectName: "workspaceButton"
        width: parent.width
        height: 32
        horizontalPadding: 8
        tapAction: () => menu.open()

        ToolTip.visible: button.hovered && !menu.visible
        ToolTip.delay: Theme.tooltipDelayMs
        ToolTip.text: switcher.tooltip

        Row {
            spacing: 0

            Item {
                width: 10
                height: 10
                anchors.verticalCenter: parent.verticalCenter

                Rectangle {
                    objectName: "workspaceDot"
                    visible: !switcher.switching
                    anchors.centerIn: parent
                    width: 8
                    height: 8
                    radius: 4
                    color: switcher.markColor
                }
                BusyIndicator {
                    objectName: "workspaceSpinner"
                    visible: switcher.switching
                    running: switcher.switching
                    anchors.fill: parent
                    padding: 0
                    contentItem: Item {
                        implicitWidth: 10
                        implicitHeight: 10
                        Rectangle {
                            anchors.fill: parent
                            radius: 5
                            color: "transparent"
                            border.width: 1.6
                            border.color: Theme.alpha(switcher.markColor, 0.25)
                        }
                        Rectangle {
                            width: 3
                            height: 3
                            radius: 1.5
                            x: 3.5
                            y: 0
                            color: switcher.markColor
                        }
                        RotationAnimator on rotation {
                            running: switcher.switching
                            from: 0
                            to: 360
                            duration: 900
                            loops: Animation.Infinite
                        }
                    }
                }
            }
            Item { width: 8; height: 1 }
            Text {
                objectName: "workspaceName"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, 200 - 16 - 10 - 8 - 2 - 14)
                text: switcher.name
                elide: Text.ElideRight
                font: Theme.styled(Theme.labelMedium, { weight: 600 })
                color: switcher.nameColor
            }
            Item { width: 2; height: 1 }
            UiIcon {
                anchors.verticalCenter: parent.verticalCenter
                glyph: "\ue06d"
                size: 14
                color: switcher.mutedColor
            }
        }
    }

    UiPopupMenu {
        id: menu
        objectName: "workspaceMenu"
        y: 38
        width: 260
        backgroundColor: switcher.menuBackgroundColor
        borderColor: switcher.menuBorderColor

        Repeater {
            model: menu.made ? switcher.entries : []

            UiMenuEntry {
                id: entry
                required property var modelData
                objectName: "workspaceEntry_" + entry.modelData.id
                height: 48
                onClicked: {
                    menu.close();
                    switcher.choose(entry.modelData.id);
                }

                Rectangle {
                    id: dot
                    anchors.verticalCenter: parent.verticalCenter
                    width: 10
                    height: 10
                    radius: 5
                    color: entry.modelData.color
                }
                Text {
                    anchors.left: dot.right
                    anchors.leftMargin: 8
                    anchors.right: marks.left
                    anchors.rightMargin: marks.width > 0 ? 8 : 0
                    anchors.verticalCenter: parent.verticalCenter
                    text: entry.modelData.name
                    elide: Text.ElideRight
                    font: Theme.styled(Theme.labelMedium, { weight: entry.modelData.current ? 600 : 500 })
                    color: switcher.nameColor
                }
                Row {
                    id: marks
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    UiIcon {
                        objectName: "personalMark"
                        visible: entry.modelData.personal
                        anchors.verticalCenter: parent.verticalCenter
                        glyph: "\ue19f"
                        size: 14
                        color: switcher.mutedColor
                    }
                    UiIcon {
                        objectName: "currentMark"
                        visible: entry.modelData.current
                        anchors.verticalCenter: parent.verticalCenter
                        glyph: "\ue06c"
                        size: 16
                        color: entry.modelData.color
                    }
                }
            }
        }

        ChromeMenuDivider { color: switcher.menuBorderColor }

        UiMenuEntry {
            objectName: "workspaceManage"
            height: 48
            onClicked: {
                menu.close();
                switcher.choose("__manage__");
            }

            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                UiIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: "\ue154"
                    size: 16
                    color: switcher.mutedColor
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: switcher.manageLabel
                    font: Theme.labelMedium
                    color: switcher.mutedColor
                }
            }
        }
    }
}
