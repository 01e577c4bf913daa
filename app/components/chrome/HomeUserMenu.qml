import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The avatar of the signed-in user with the menu of the account, signing out and the version.
Item {
    id: root

    property bool isDark: Theme.isDarkMode

    signal openSettings(string key)
    // The guest's way to an account; the home page opens the account dialog.
    signal createAccount()

    readonly property alias model: user
    readonly property alias menu: menu

    UserMenuModel {
        id: user
        onOpenSettings: key => root.openSettings(key)
        onCreateAccountRequested: root.createAccount()
        onSignOutConfirmationRequested: {
            confirmation.active = true;
            confirmation.item.open();
        }
    }

    implicitWidth: button.implicitWidth
    implicitHeight: 36

    UiHoverSurface {
        id: button
        objectName: "userButton"
        height: 36
        horizontalPadding: 8
        tapAction: () => {
            user.readSession();
            menu.open();
        }

        ToolTip.visible: button.hovered && !menu.visible
        ToolTip.delay: Theme.tooltipDelayMs
        ToolTip.text: user.displayName

        Item {
            implicitWidth: 26
            implicitHeight: 26

            Rectangle {
                id: circle
                anchors.fill: parent
                radius: 13
                color: Theme.primary
            }
            Text {
                objectName: "userInitial"
                anchors.centerIn: parent
                visible: avatar.status !== Image.Ready
                text: user.initial
                font: Theme.styled(Theme.labelSmall, { weight: 600 })
                color: avatar.status === Image.Error ? "white" : user.initialColor
            }
            Image {
                id: avatar
                anchors.fill: parent
                source: user.avatarUrl
                fillMode: Image.PreserveAspectCrop
                visible: false
                asynchronous: true
            }
            // Cut to the circle by a mask where the renderer draws effects, painted into it where
            // it draws none.
            Loader {
                anchors.fill: parent
                source: avatar.status !== Image.Ready ? ""
                      : Qt.resolvedUrl(Theme.effects ? "HomeUserAvatarMask.qml" : "HomeUserAvatarCircle.qml")
                onLoaded: {
                    if (Theme.effects) {
                        item.source = avatar;
                        item.maskSource = circle;
                    } else {
                        item.pictureSize = avatar.sourceSize;
                        item.source = avatar.source;
                    }
                }
            }
        }
    }

    UiPopupMenu {
        id: menu
        objectName: "userMenu"
        x: 44
        y: 0
        width: 216
        radius: 8
        borderWidth: 0.8
        shadowColor: Qt.rgba(0, 0, 0, user.shadowOpacity)

        Repeater {
            model: menu.made ? user.entries : []

            Loader {
                id: slot
                required property var modelData
                width: menu.availableWidth
                sourceComponent: slot.modelData.type === "header" ? header
                               : slot.modelData.type === "divider" ? divider
                               : slot.modelData.type === "version" ? version : action

                Component {
                    id: header
                    Column {
                        width: slot.width
                        height: 40
                        leftPadding: 12
                        rightPadding: 12
                        topPadding: slot.modelData.secondLine.length > 0 ? 2 : 11
                        Text {
                            objectName: "userMenuName"
                            width: parent.width - 24
                            text: slot.modelData.text
                            elide: Text.ElideRight
                            font: Theme.styled(Theme.labelMedium, { weight: 600 })
                            color: Theme.textPrimary
                        }
                        Text {
                            objectName: "userMenuSecondLine"
                            visible: slot.modelData.secondLine.length > 0
                            width: parent.width - 24
                            text: slot.modelData.secondLine
                            elide: Text.ElideRight
                            font: Theme.bodySmall
                            color: Theme.textMuted
                        }
                    }
                }
                Component {
                    id: divider
                    ChromeMenuDivider { implicitHeight: 9; lineWidth: 0.6; width: slot.width }
                }
                Component {
                    id: version
                    Text {
                        objectName: "userMenuVersion"
                        width: slot.width
                        height: 26
                        leftPadding: 12
                        verticalAlignment: Text.AlignVCenter
                        text: slot.modelData.text
                        font: Theme.bodySmall
                        color: Theme.textMuted
                    }
                }
                Component {
                    id: action
                    UiMenuEntry {
                        objectName: "userMenu_" + slot.modelData.type
                        width: slot.width
                        height: 34
                        onClicked: {
                            const value = slot.modelData.type;
                            menu.close();
                            user.choose(value);
                        }
                        HomeUserMenuRow {
                            anchors.fill: parent
                            itemIcon: slot.modelData.icon
                            label: slot.modelData.text
                            textColor: slot.modelData.textColor
                            iconColor: slot.modelData.iconColor
                        }
                    }
                }
            }
        }
    }

    // Made the first time a guest asks to sign out.
    Loader {
        id: confirmation
        active: false
        sourceComponent: GuestSignOutDialog {
            objectName: "guestSignOutDialog"
            onAnswered: leave => user.answerSignOut(leave)
        }
    }
}
