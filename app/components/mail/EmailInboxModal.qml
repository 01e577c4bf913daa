import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The mail inbox: a movable window over a dimming layer, with the message list beside the
// selected message (wide) or one of the two at a time (narrow).
UiDialogHost {
    id: root

    // Called after the window has closed from its accounts button.
    property var manageAccountsAction: null
    property point dragOffset: Qt.point(0, 0)
    readonly property EmailInboxModel model: inbox

    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0

    EmailInboxModel {
        id: inbox
        windowWidth: root.width
        windowHeight: root.height
    }

    function manageAccounts() {
        const action = root.manageAccountsAction;
        root.close();
        if (typeof action === "function")
            action();
    }

    contentItem: Item {
        id: layer

        Rectangle {
            objectName: "inboxScrim"
            anchors.fill: parent
            color: Theme.dialogBarrier
            MouseArea {
                anchors.fill: parent
                onClicked: root.close()
            }
        }

        UiModalCard {
            id: card
            objectName: "inboxCard"
            wantedWidth: 980
            windowWidth: layer.width
            maxHeight: inbox.inboxHeight
            x: (layer.width - card.width) / 2 + root.dragOffset.x
            y: (layer.height - card.height) / 2 + root.dragOffset.y

            MouseArea {
                acceptedButtons: Qt.AllButtons
                implicitHeight: inbox.inboxHeight

                Item {
                    id: header
                    objectName: "inboxHeader"
                    width: parent.width
                    height: 60

                    HoverHandler { cursorShape: Qt.SizeAllCursor }
                    DragHandler {
                        target: null
                        property point start
                        onActiveChanged: if (active) start = root.dragOffset
                        onTranslationChanged: if (active) root.dragOffset = Qt.point(start.x + translation.x, start.y + translation.y)
                    }

                    Row {
                        x: 16
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 10
                        width: parent.width - 32 - tools.width

                        UiHoverIconButton {
                            objectName: "inboxBack"
                            visible: inbox.showBack
                            anchors.verticalCenter: parent.verticalCenter
                            icon: "\ue048" // arrow-left
                            size: 18
                            padding: 7
                            color: Theme.textPrimary
                            semanticLabel: Tr.t("control_back", Tr.isGerman)
                            tapAction: () => inbox.back()
                        }
                        Rectangle {
                            visible: !inbox.showBack
                            anchors.verticalCenter: parent.verticalCenter
                            width: 32
                            height: 32
                            radius: Theme.radiusControl
                            color: Theme.alpha(Theme.primaryAccent, 0.12)
                            UiIcon {
                                anchors.centerIn: parent
                                glyph: "\ue0f7" // inbox
                                size: 18
                                color: Theme.primaryAccent
                            }
                        }
                        Text {
                            objectName: "inboxTitle"
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - 52
                            text: Tr.t("email_inbox_email_inbox", Tr.isGerman)
                            elide: Text.ElideRight
                            font: Theme.titleMedium
                            color: Theme.textPrimary
                        }
                    }

                    Row {
                        id: tools
                        anchors.right: parent.right
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 4

                        AbstractButton {
                            id: syncWide
                            objectName: "inboxSync"
                            visible: !inbox.narrow
                            anchors.verticalCenter: parent.verticalCenter
                            enabled: !inbox.syncing
                            hoverEnabled: true
                            horizontalPadding: 12
                            verticalPadding: 6
                            onClicked: inbox.sync()
                            contentItem: Row {
                                spacing: 6
                                AuthSpinner {
                                    visible: inbox.syncing
                                    anchors.verticalCenter: parent.verticalCenter
                                    size: 12
                                    color: inbox.accentColor
                                }
                                UiIcon {
                                    visible: !inbox.syncing
                                    anchors.verticalCenter: parent.verticalCenter
                                    glyph: "\ue145" // refresh-cw
                                    size: 14
                                    color: inbox.accentColor
                                }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: inbox.syncLabel
                                    font: Theme.styled(Theme.labelMedium, { weight: 600 })
                                    color: inbox.accentColor
                                }
                            }
                            background: Rectangle {
                                radius: Theme.radiusControl
                                color: syncWide.hovered && syncWide.enabled ? Theme.hoverFill : "transparent"
                                border.width: 1
                                border.color: Theme.alpha(inbox.accentColor, 0.5)
                                opacity: syncWide.enabled ? 1 : 0.6
                            }
                        }
                        UiGhostIconButton {
                            objectName: "inboxSyncIcon"
                            visible: inbox.narrow
                            anchors.verticalCenter: parent.verticalCenter
                            icon: "\ue145" // refresh-cw
                            color: inbox.accentColor
                            tooltip: Tr.t("email_inbox_sync", Tr.isGerman)
                            pressAction: inbox.syncing ? null : () => inbox.sync()
                        }
                        UiGhostIconButton {
                            objectName: "inboxManageAccounts"
                            anchors.verticalCenter: parent.verticalCenter
                            icon: "\ue154" // settings
                            tooltip: Tr.t("email_inbox_manage_email_accounts", Tr.isGerman)
                            pressAction: () => root.manageAccounts()
                        }
                        UiGhostIconButton {
                            objectName: "inboxClose"
                            anchors.verticalCenter: parent.verticalCenter
                            icon: "\ue1b2" // x
                            tooltip: Tr.t("completed_tasks_close", Tr.isGerman)
                            pressAction: () => root.close()
                        }
                    }

                    Rectangle {
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: 1
                        color: Theme.divider
                    }
                }

                Item {
                    id: body
                    y: header.height
                    width: parent.width
                    height: parent.height - header.height

                    EmailInboxListPane {
                        id: listPane
                        objectName: "inboxListPane"
                        visible: inbox.showList
                        width: inbox.narrow ? body.width : 360
                        height: body.height
                        rows: inbox.rows
                        listEmpty: inbox.listEmpty
                        showAccountMenu: inbox.showAccountMenu
                        accountEntries: inbox.accountEntries
                        accountLabel: inbox.accountMenuLabel
                        accountDot: inbox.accountMenuDot
                        accountHasDot: inbox.accountMenuHasDot
                        accentColor: inbox.accentColor
                        selectedFill: inbox.selectedRowFill
                        searchAction: (text) => inbox.setSearchText(text)
                        accountAction: (id) => inbox.setAccountFilter(id)
                        selectAction: (id) => inbox.select(id)
                    }
                    Rectangle {
                        visible: !inbox.narrow
                        x: 360
                        width: 1
                        height: body.height
                        color: Theme.divider
                    }
                    Loader {
                        objectName: "inboxDetailLoader"
                        active: inbox.showDetailPane
                        x: inbox.narrow ? 0 : 361
                        width: body.width - x
                        height: body.height
                        sourceComponent: EmailDetailPane {
                            messageId: inbox.shownMessageId
                            closeAction: () => root.close()
                        }
                    }
                }
            }
        }
    }
}
