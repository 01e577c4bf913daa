import QtQuick
import QtQuick.Controls.Basic
import Kirt

// One account of the user table: tick box, identity, e-mail status, registered, last active,
// items and the actions, in the table's column widths. Every value comes in `row`, made by the
// table's model; a tap anywhere but on a control opens the account's detail, where that is
// wired. Without a mail action the mail button is not shown.
Rectangle {
    id: root

    property var row: ({})
    // Widths of the tick box, the five data columns and the actions, as the header has them.
    property var columnWidths: [36, 100, 80, 80, 80, 80, 256]
    property real selectedTint: 0.05
    property real avatarTint: 0.15
    property real chipTint: 0.10
    property var toggleAction: null
    property var mailAction: null
    property var resendAction: null
    property var roleAction: null
    property var deleteAction: null
    property var openAction: null

    implicitHeight: Math.max(56, cells.implicitHeight + 16)
    color: root.row.selected ? Theme.alpha(Theme.primaryAccent, root.selectedTint)
                             : Theme.alpha(Theme.primaryAccent, 0)

    TapHandler {
        enabled: root.openAction !== null
        onTapped: root.openAction()
    }

    Row {
        id: cells
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width

        Item {
            width: root.columnWidths[0]
            height: 40
            UiCheckBox {
                objectName: "rowCheck"
                anchors.verticalCenter: parent.verticalCenter
                checkState: root.row.selected ? Qt.Checked : Qt.Unchecked
                label: root.row.displayName ?? ""
                onTickRequested: if (root.toggleAction) root.toggleAction()
            }
        }

        // Identity
        Row {
            width: root.columnWidths[1]
            spacing: 10
            anchors.verticalCenter: parent.verticalCenter
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 28
                height: 28
                radius: 14
                color: Theme.alpha(Theme.primaryAccent, root.avatarTint)
                Text {
                    objectName: "avatarLetter"
                    anchors.centerIn: parent
                    text: root.row.avatarLetter ?? "?"
                    font: Theme.styled(Theme.labelMedium, { weight: 600 })
                    color: Theme.primaryAccent
                }
            }
            Column {
                id: identity
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 38
                spacing: 2
                Row {
                    spacing: 6
                    width: identity.width
                    Text {
                        id: nameText
                        objectName: "displayName"
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, identity.width - (adminIcon.visible ? 20 : 0)
                                        - (youBadge.visible ? youBadge.width + 6 : 0))
                        text: root.row.displayName ?? ""
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font: Theme.styled(Theme.bodyMedium, { weight: 600 })
                        color: Theme.textPrimary
                    }
                    UiIcon {
                        id: adminIcon
                        objectName: "adminIcon"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: root.row.isAdmin ?? false
                        glyph: "\ue1ff" // shield_check
                        size: 14
                        color: Theme.primaryAccent
                        HoverHandler { id: adminHover }
                        ToolTip.visible: adminHover.hovered
                        ToolTip.delay: Theme.tooltipDelayMs
                        ToolTip.text: Tr.t("admin_role_badge", Tr.isGerman)
                    }
                    Rectangle {
                        id: youBadge
                        objectName: "youBadge"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: root.row.isSelf ?? false
                        width: youText.implicitWidth + 12
                        height: youText.implicitHeight + 4
                        radius: height / 2
                        color: Theme.alpha(Theme.primaryAccent, 0.15)
                        Text {
                            id: youText
                            anchors.centerIn: parent
                            text: Tr.t("admin_you", Tr.isGerman)
                            font: Theme.styled(Theme.labelSmall, { weight: 600 })
                            color: Theme.primaryAccent
                        }
                    }
                }
                Text {
                    objectName: "emailLine"
                    width: identity.width
                    visible: root.row.showEmailLine ?? false
                    text: root.row.email ?? ""
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: Theme.bodySmall
                    color: Theme.textMuted
                }
            }
        }

        // E-mail status
        Column {
            width: root.columnWidths[2]
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            Rectangle {
                objectName: "statusChip"
                width: Math.min(parent.width - 8, chipRow.implicitWidth + 12)
                height: chipRow.implicitHeight + 6
                radius: 6
                color: Theme.alpha(root.row.statusColor ?? Theme.textMuted, root.chipTint)
                Row {
                    id: chipRow
                    x: 6
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    UiIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        glyph: root.row.statusIcon ?? ""
                        size: 12
                        color: root.row.statusColor ?? Theme.textMuted
                    }
                    Text {
                        objectName: "statusText"
                        width: Math.min(implicitWidth, root.columnWidths[2] - 36)
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.row.statusText ?? ""
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        font: Theme.styled(Theme.labelSmall, { weight: 600 })
                        color: root.row.statusColor ?? Theme.textMuted
                    }
                }
            }
            AdminUpdateMailsLabel {
                objectName: "updateMailsLabel"
                width: parent.width - 8
                text: root.row.updateMailsText ?? ""
                icon: root.row.updateMailsIcon ?? ""
                color: root.row.updateMailsColor ?? Theme.textMuted
                tooltip: root.row.updateMailsTooltip ?? ""
            }
        }

        Text {
            objectName: "createdText"
            width: root.columnWidths[3]
            anchors.verticalCenter: parent.verticalCenter
            text: root.row.createdText ?? ""
            elide: Text.ElideRight
            font: Theme.bodySmall
            color: Theme.textMuted
        }

        Text {
            objectName: "lastActiveText"
            width: root.columnWidths[4]
            anchors.verticalCenter: parent.verticalCenter
            text: root.row.lastActiveText ?? ""
            elide: Text.ElideRight
            font: Theme.bodySmall
            color: Theme.textMuted
            HoverHandler { id: lastActiveHover }
            ToolTip.visible: lastActiveHover.hovered
            ToolTip.delay: Theme.tooltipDelayMs
            ToolTip.text: root.row.lastSignInTooltip ?? ""
        }

        // Items
        Column {
            width: root.columnWidths[5]
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            HoverHandler { id: itemsHover }
            ToolTip.visible: itemsHover.hovered
            ToolTip.delay: Theme.tooltipDelayMs
            ToolTip.text: root.row.itemsTooltip ?? ""
            Row {
                spacing: 6
                Text {
                    objectName: "totalNodes"
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.row.totalNodes ?? ""
                    font: Theme.styled(Theme.bodyMedium, { weight: 600 })
                    color: Theme.textPrimary
                }
                Rectangle {
                    objectName: "changedBadge"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: (root.row.changedBadge ?? "").length > 0
                    width: badgeText.implicitWidth + 10
                    height: badgeText.implicitHeight + 2
                    radius: height / 2
                    color: Theme.alpha(Theme.success, root.chipTint)
                    Text {
                        id: badgeText
                        anchors.centerIn: parent
                        text: root.row.changedBadge ?? ""
                        font: Theme.styled(Theme.labelSmall, { weight: 600 })
                        color: Theme.success
                    }
                }
            }
            Text {
                objectName: "itemChangeText"
                width: parent.width - 8
                text: root.row.itemChangeText ?? ""
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Theme.labelSmall
                color: Theme.textMuted
            }
        }

        // Actions
        Item {
            width: root.columnWidths[6]
            height: 34
            anchors.verticalCenter: parent.verticalCenter
            Row {
                anchors.right: parent.right
                spacing: 2
                Item {
                    objectName: "mailAction"
                    visible: root.mailAction !== null
                    width: mailButton.width
                    height: mailButton.height
                    UiGhostIconButton {
                        id: mailButton
                        objectName: "mailButton"
                        icon: (root.row.mailCount ?? 0) < 1 ? "\ue10f" : "\ue361" // mail, mail_check
                        color: (root.row.mailCount ?? 0) < 1 ? Theme.textMuted : Theme.primaryAccent
                        tooltip: root.row.mailTooltip ?? ""
                        pressAction: root.mailAction
                    }
                    Rectangle {
                        objectName: "mailCountBadge"
                        visible: (root.row.mailCount ?? 0) >= 1
                        x: parent.width - width + 2
                        y: 0
                        width: Math.max(14, countText.implicitWidth + 6)
                        height: 14
                        radius: 7
                        color: Theme.primaryAccent
                        Text {
                            id: countText
                            anchors.centerIn: parent
                            text: String(root.row.mailCount ?? 0)
                            font: Theme.styled(Theme.labelSmall, { weight: 600 })
                            color: Theme.onPrimaryButton
                        }
                    }
                }
                UiGhostIconButton {
                    objectName: "resendButton"
                    visible: root.row.showResend ?? false
                    icon: "\ue149" // rotate_cw
                    color: Theme.warning
                    tooltip: Tr.t("admin_resend_confirmation", Tr.isGerman)
                    pressAction: root.resendAction
                }
                UiGhostIconButton {
                    objectName: "roleButton"
                    visible: root.row.showRole ?? false
                    icon: root.row.roleIcon ?? ""
                    color: root.row.roleColor ?? Theme.textMuted
                    tooltip: root.row.roleTooltip ?? ""
                    pressAction: root.roleAction
                }
                UiGhostIconButton {
                    objectName: "deleteButton"
                    visible: root.row.showDelete ?? false
                    icon: "\ue18e" // trash_2
                    color: Theme.danger
                    tooltip: Tr.t("admin_delete_user", Tr.isGerman)
                    pressAction: root.deleteAction
                }
            }
        }
    }
}
