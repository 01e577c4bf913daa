import QtQuick
import Kirt

// The overview's first row: the accounts and the items card, side by side and equally tall from
// 900 pixels of room, one above the other below that.
Item {
    id: root

    // The cards' values as the console computes them: title, value, stripTitle and cells.
    property var accounts: ({})
    property var items: ({})

    readonly property bool sideBySide: AdminLayout.sideBySide(root.width)
    readonly property real cardWidth: root.sideBySide ? (root.width - 16) / 2 : root.width

    implicitHeight: root.sideBySide ? Math.max(accountsCard.implicitHeight, itemsCard.implicitHeight)
                                    : accountsCard.implicitHeight + 16 + itemsCard.implicitHeight

    AdminMetricCard {
        id: accountsCard
        objectName: "accountsCard"
        width: root.cardWidth
        height: root.sideBySide ? root.height : implicitHeight
        icon: "\ue1a4" // users
        title: root.accounts.title ?? ""
        value: root.accounts.value ?? ""
        accent: Theme.primaryAccent

        AdminPeriodStrip {
            objectName: "accountsStrip"
            width: parent.width
            title: root.accounts.stripTitle ?? ""
            cells: root.accounts.cells ?? []
            valueColor: Theme.primaryAccent
        }
    }
    AdminMetricCard {
        id: itemsCard
        objectName: "itemsCard"
        x: root.sideBySide ? root.cardWidth + 16 : 0
        y: root.sideBySide ? 0 : accountsCard.height + 16
        width: root.cardWidth
        height: root.sideBySide ? root.height : implicitHeight
        icon: "\ue542" // waypoints
        title: root.items.title ?? ""
        value: root.items.value ?? ""
        accent: Theme.success

        AdminPeriodStrip {
            objectName: "itemsStrip"
            width: parent.width
            title: root.items.stripTitle ?? ""
            cells: root.items.cells ?? []
            valueColor: Theme.textPrimary
        }
    }
}
