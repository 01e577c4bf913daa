import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The demo users of the users tab: guests from the demo link, each with its dates, items and
// the time left until the backend deletes it, and a button to delete it now.
Rectangle {
    id: root

    property AdminDashboardModel dashboard: null
    property var openAction: null
    property var deleteAction: null

    readonly property alias model: guests
    readonly property real _flexUnit: Math.max(0, (root.width - 40 - 56) / 12)
    readonly property var columnWidths: [3 * root._flexUnit, 2 * root._flexUnit, 2 * root._flexUnit,
        2 * root._flexUnit, 3 * root._flexUnit, 56]

    implicitHeight: column.implicitHeight + 40
    radius: 16
    color: Theme.card
    border.width: 1
    border.color: Theme.divider

    AdminGuestTableModel {
        id: guests
        objectName: "guestTableModel"
        dashboard: root.dashboard
    }

    Column {
        id: column
        x: 20
        y: 20
        width: root.width - 40

        Text {
            width: column.width
            text: Tr.t("admin_guest_list", Tr.isGerman)
            font: Theme.titleMedium
            color: Theme.textPrimary
        }
        Item { width: 1; height: 4 }
        Text {
            width: column.width
            text: Tr.t("admin_guest_list_hint", Tr.isGerman)
            wrapMode: Text.Wrap
            font: Theme.bodySmall
            color: Theme.textMuted
        }
        Item { width: 1; height: 12 }
        Rectangle { width: column.width; height: 1; color: Theme.divider }
        Rectangle {
            width: column.width
            height: 40
            color: Theme.isDarkMode ? Qt.rgba(1, 1, 1, 0.03) : Qt.rgba(0, 0, 0, 0.02)
            Row {
                anchors.fill: parent
                Repeater {
                    model: ["admin_guest_column", "admin_user_created", "admin_user_last_active", "admin_user_items",
                        "admin_guest_deleted_at"]
                    Text {
                        required property string modelData
                        required property int index
                        width: root.columnWidths[index]
                        anchors.verticalCenter: parent.verticalCenter
                        text: Tr.t(modelData, Tr.isGerman)
                        elide: Text.ElideRight
                        font: Theme.styled(Theme.labelSmall, { weight: 600 })
                        color: Theme.textMuted
                    }
                }
            }
        }
        Rectangle { width: column.width; height: 1; color: Theme.divider }

        Text {
            objectName: "noGuests"
            width: column.width
            height: 80
            visible: guests.rows.length === 0
            text: Tr.t("admin_no_guests", Tr.isGerman)
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font: Theme.bodyMedium
            color: Theme.textMuted
        }

        Repeater {
            objectName: "guestRows"
            model: guests.rows
            Column {
                id: entry
                required property var modelData
                required property int index
                width: column.width
                Rectangle {
                    visible: entry.index > 0
                    width: column.width
                    height: 1
                    color: Theme.divider
                }
                Item {
                    objectName: "guestRow_" + entry.modelData.id
                    width: column.width
                    height: 56

                    TapHandler {
                        enabled: root.openAction !== null
                        onTapped: root.openAction(entry.modelData.id)
                    }

                    Row {
                        anchors.verticalCenter: parent.verticalCenter
                        Row {
                            width: root.columnWidths[0]
                            spacing: 10
                            anchors.verticalCenter: parent.verticalCenter
                            Rectangle {
                                width: 28
                                height: 28
                                radius: 14
                                color: Theme.alpha(Theme.divider, 0.7)
                                UiIcon {
                                    anchors.centerIn: parent
                                    glyph: "\ue19f" // user
                                    size: 14
                                    color: Theme.textMuted
                                }
                            }
                            Text {
                                objectName: "guestName"
                                anchors.verticalCenter: parent.verticalCenter
                                width: root.columnWidths[0] - 46
                                text: entry.modelData.name
                                elide: Text.ElideRight
                                font: Theme.styled(Theme.bodyMedium, { weight: 600 })
                                color: Theme.textPrimary
                            }
                        }
                        Text {
                            width: root.columnWidths[1]
                            anchors.verticalCenter: parent.verticalCenter
                            text: entry.modelData.createdText
                            elide: Text.ElideRight
                            font: Theme.bodySmall
                            color: Theme.textMuted
                        }
                        Text {
                            width: root.columnWidths[2]
                            anchors.verticalCenter: parent.verticalCenter
                            text: entry.modelData.lastActiveText
                            elide: Text.ElideRight
                            font: Theme.bodySmall
                            color: Theme.textMuted
                        }
                        Row {
                            width: root.columnWidths[3]
                            spacing: 6
                            anchors.verticalCenter: parent.verticalCenter
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: entry.modelData.totalNodes
                                font: Theme.styled(Theme.bodyMedium, { weight: 600 })
                                color: Theme.textPrimary
                            }
                            Rectangle {
                                anchors.verticalCenter: parent.verticalCenter
                                visible: entry.modelData.changedBadge.length > 0
                                width: guestBadge.implicitWidth + 10
                                height: guestBadge.implicitHeight + 2
                                radius: height / 2
                                color: Theme.alpha(Theme.success, guests.chipTint)
                                Text {
                                    id: guestBadge
                                    anchors.centerIn: parent
                                    text: entry.modelData.changedBadge
                                    font: Theme.styled(Theme.labelSmall, { weight: 600 })
                                    color: Theme.success
                                }
                            }
                        }
                        Item {
                            width: root.columnWidths[4]
                            height: deletion.implicitHeight
                            anchors.verticalCenter: parent.verticalCenter
                            Text {
                                objectName: "noDeletion"
                                visible: !entry.modelData.hasDeleteAt
                                text: "–"
                                font: Theme.bodySmall
                                color: Theme.textMuted
                            }
                            Column {
                                id: deletion
                                visible: entry.modelData.hasDeleteAt
                                width: parent.width - 8
                                Text {
                                    objectName: "remaining"
                                    width: parent.width
                                    text: entry.modelData.remaining ?? ""
                                    elide: Text.ElideRight
                                    font: Theme.styled(Theme.bodyMedium, { weight: 600 })
                                    color: entry.modelData.remainingColor ?? Theme.textPrimary
                                }
                                Text {
                                    width: parent.width
                                    text: entry.modelData.deleteAtText ?? ""
                                    elide: Text.ElideRight
                                    font: Theme.labelSmall
                                    color: Theme.textMuted
                                }
                            }
                        }
                        Item {
                            width: root.columnWidths[5]
                            height: 34
                            anchors.verticalCenter: parent.verticalCenter
                            UiGhostIconButton {
                                objectName: "guestDelete"
                                anchors.right: parent.right
                                icon: "\ue18e" // trash_2
                                color: Theme.danger
                                tooltip: Tr.t("admin_guest_delete_now", Tr.isGerman)
                                pressAction: () => { if (root.deleteAction) root.deleteAction(entry.modelData.id) }
                            }
                        }
                    }
                }
            }
        }
    }
}
