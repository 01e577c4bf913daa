import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The accounts of the users tab: title with the count, the selection's buttons, the search,
// the header with its three-state box and sort headers, and one row per visible account.
// Everything it shows and every change belongs to the dashboard. Compose, mail log and detail
// are offered only where the console wires them.
Rectangle {
    id: root

    property AdminDashboardModel dashboard: null
    property var composeAction: null
    property var mailLogAction: null
    property var openAction: null
    property var resendAction: null
    property var roleAction: null
    property var deleteAction: null

    readonly property alias model: table
    readonly property real _fixedWidth: 36 + 256
    readonly property real _flexUnit: Math.max(0, (root.width - 40 - root._fixedWidth) / 11)
    readonly property var columnWidths: [36, 3 * root._flexUnit, 2 * root._flexUnit, 2 * root._flexUnit,
        2 * root._flexUnit, 2 * root._flexUnit, 256]

    implicitHeight: column.implicitHeight + 40
    radius: 16
    color: Theme.card
    border.width: 1
    border.color: Theme.divider

    AdminUserTableModel {
        id: table
        objectName: "userTableModel"
        dashboard: root.dashboard
    }

    Column {
        id: column
        x: 20
        y: 20
        width: root.width - 40
        spacing: 0

        Item {
            width: column.width
            height: Math.max(36, titleRow.implicitHeight)

            Row {
                id: titleRow
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: Tr.t("admin_user_list", Tr.isGerman)
                    font: Theme.titleMedium
                    color: Theme.textPrimary
                }
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: countText.implicitWidth + 16
                    height: countText.implicitHeight + 4
                    radius: height / 2
                    color: Theme.alpha(Theme.primaryAccent, table.chipTint)
                    Text {
                        id: countText
                        objectName: "visibleCount"
                        anchors.centerIn: parent
                        text: String(table.visibleCount)
                        font: Theme.styled(Theme.labelSmall, { weight: 600 })
                        color: Theme.primaryAccent
                    }
                }
            }

            Row {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                UiTextButton {
                    objectName: "clearSelection"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: table.selectedCount > 0
                    label: Tr.t("admin_mail_clear", Tr.isGerman)
                    color: Theme.textMuted
                    tapAction: () => table.clearSelection()
                }
                UiFilledButton {
                    objectName: "mailSelected"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: table.selectedCount > 0 && root.composeAction !== null
                    fillColor: Theme.primaryAccent
                    leadingIcon: "\ue10f" // mail
                    label: table.mailSelectedLabel
                    tapAction: () => root.composeAction(table.selectedForMail)
                }
                UiGhostIconButton {
                    objectName: "mailLogButton"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.mailLogAction !== null
                    icon: "\ue1f5" // history
                    tooltip: Tr.t("admin_mail_log_title", Tr.isGerman)
                    pressAction: root.mailLogAction
                }
                UiTextInput {
                    id: searchField
                    objectName: "userSearch"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 240
                    height: 36
                    prefixIcon: "\ue151" // search
                    prefixIconSize: 16
                    hint: Tr.t("admin_search_users", Tr.isGerman)
                    inputMethodHints: Qt.ImhNoPredictiveText
                    onTextChanged: table.setSearch(searchField.text)
                    // A table made anew shows the search the dashboard still filters by.
                    Component.onCompleted: searchField.text = root.dashboard ? root.dashboard.search : ""
                }
            }
        }

        Item { width: 1; height: 12 }
        Rectangle { width: column.width; height: 1; color: Theme.divider }

        Rectangle {
            objectName: "headerBand"
            width: column.width
            height: 40
            color: Theme.isDarkMode ? Qt.rgba(1, 1, 1, 0.03) : Qt.rgba(0, 0, 0, 0.02)
            Row {
                anchors.fill: parent
                Item {
                    width: root.columnWidths[0]
                    height: parent.height
                    UiCheckBox {
                        objectName: "headerCheck"
                        anchors.verticalCenter: parent.verticalCenter
                        enabled: table.headerCheckEnabled
                        checkState: table.headerCheckState
                        onTickRequested: table.toggleHeader()
                    }
                }
                Repeater {
                    model: table.headers
                    Item {
                        required property var modelData
                        required property int index
                        width: root.columnWidths[index + 1]
                        height: parent.height
                        AdminSortHeader {
                            objectName: "sort_" + modelData.key
                            anchors.verticalCenter: parent.verticalCenter
                            maxWidth: parent.width - 8
                            label: modelData.label
                            active: modelData.active
                            ascending: modelData.ascending
                            tapAction: () => table.sort(modelData.key)
                        }
                    }
                }
                Item {
                    width: root.columnWidths[6]
                    height: parent.height
                    Text {
                        anchors.right: parent.right
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        text: Tr.t("admin_user_actions", Tr.isGerman)
                        font: Theme.styled(Theme.labelSmall, { weight: 600 })
                        color: Theme.textMuted
                    }
                }
            }
        }
        Rectangle { width: column.width; height: 1; color: Theme.divider }

        Text {
            objectName: "noUsers"
            width: column.width
            height: 80
            visible: table.visibleCount === 0
            text: Tr.t("admin_no_users_found", Tr.isGerman)
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font: Theme.bodyMedium
            color: Theme.textMuted
        }

        Repeater {
            objectName: "userRows"
            model: table.rows
            Column {
                required property var modelData
                required property int index
                width: column.width
                Rectangle {
                    visible: index > 0
                    width: column.width
                    height: 1
                    color: Theme.divider
                }
                AdminUserRow {
                    objectName: "userRow_" + modelData.id
                    width: column.width
                    row: modelData
                    columnWidths: root.columnWidths
                    selectedTint: table.selectedTint
                    avatarTint: table.avatarTint
                    chipTint: table.chipTint
                    toggleAction: () => table.toggleRow(modelData.id)
                    mailAction: root.composeAction !== null ? () => root.composeAction([modelData.id]) : null
                    resendAction: () => { if (root.resendAction) root.resendAction(modelData.id) }
                    roleAction: () => { if (root.roleAction) root.roleAction(modelData.id, modelData.isAdmin) }
                    deleteAction: () => { if (root.deleteAction) root.deleteAction(modelData.id) }
                    openAction: root.openAction !== null ? () => root.openAction(modelData.id) : null
                }
            }
        }
    }
}
