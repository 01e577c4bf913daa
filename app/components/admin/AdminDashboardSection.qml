import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kirt

// The admin console, the home page's section "admin": the header with the tabs, and below it
// the shown tab, or a progress indicator while the first load runs. Anyone but an administrator
// sees only that the console is restricted, and nothing is loaded for them.
Rectangle {
    id: root

    // The console's state; made with the section unless one is handed in.
    property AdminDashboardModel dashboard: AdminDashboardModel {}

    color: Theme.page

    Component.onCompleted: root.dashboard.start()

    Text {
        objectName: "adminRestricted"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, root.width - 48)
        visible: !root.dashboard.isAdmin
        text: Tr.t("admin_access_restricted", Tr.isGerman)
        font: Theme.styled(Theme.bodyLarge, { weight: 400 })
        color: Theme.textMuted
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }

    ColumnLayout {
        anchors.fill: parent
        visible: root.dashboard.isAdmin
        spacing: 0

        AdminHeaderBar {
            objectName: "adminHeader"
            Layout.fillWidth: true
            loading: root.dashboard.loading
            versionText: root.dashboard.versionChipText
            versionUnset: root.dashboard.versionUnset
            tab: root.dashboard.tab
            refreshAction: () => root.dashboard.reload()
            addUserAction: () => root.dashboard.createAccount(root, createUserDialog)
            tabAction: (key) => root.dashboard.tab = key
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            AuthSpinner {
                objectName: "adminLoading"
                anchors.centerIn: parent
                visible: root.dashboard.showSpinner
                size: 28
                color: Theme.primaryAccent
            }

            Flickable {
                id: scroller
                objectName: "adminContent"
                anchors.fill: parent
                visible: !root.dashboard.showSpinner
                contentWidth: width
                contentHeight: content.implicitHeight + 56
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                ScrollBar.vertical: ScrollBar {}

                Column {
                    id: content
                    x: 28
                    y: 28
                    width: scroller.width - 56
                    spacing: 24

                    AdminErrorBanner {
                        objectName: "adminError"
                        width: content.width
                        visible: root.dashboard.error.length > 0
                        error: root.dashboard.error
                    }
                    Loader {
                        objectName: "tabContent"
                        width: content.width
                        sourceComponent: ({ overview: overviewTab, revenue: revenueTab, users: usersTab })[root.dashboard.tab] ?? null
                    }
                }
            }
        }
    }

    Component {
        id: overviewTab
        Column {
            spacing: 24
            AdminMetricsRow {
                objectName: "metricsRow"
                width: parent.width
                accounts: root.dashboard.accountsCard
                items: root.dashboard.itemsCard
            }
            AdminTrendsCard {
                objectName: "trendsCard"
                width: parent.width
                dashboard: root.dashboard
            }
            AdminSecurityEventsCard {
                width: parent.width
                values: root.dashboard.securityCard
            }
            AdminFunnelCard {
                objectName: "funnelCard"
                width: parent.width
            }
        }
    }

    Component {
        id: revenueTab
        AdminRevenueSection {
            objectName: "revenueSection"
            dashboard: root.dashboard
        }
    }

    Component {
        id: usersTab
        Column {
            spacing: 16
            AdminSegmentSwitch {
                objectName: "usersSwitch"
                labels: root.dashboard.segmentLabels
                selectedIndex: root.dashboard.segmentIndex
                icons: ["\ue1a4", "\ue468"] // users, user_round
                changeAction: (index) => root.dashboard.chooseSegment(index)
            }
            // One table at a time, made anew at each switch.
            Loader {
                objectName: "usersTable"
                width: parent.width
                sourceComponent: root.dashboard.showGuests ? guestTable : userTable
            }
        }
    }

    Component {
        id: userTable
        AdminUserTable {
            objectName: "userTable"
            dashboard: root.dashboard
            resendAction: (id) => root.dashboard.resendConfirmation(root, resendDialog, id)
            roleAction: (id, isAdminNow) => root.dashboard.setAdmin(root, confirmDialog, id, isAdminNow)
            deleteAction: (id) => root.dashboard.deleteAccount(root, deleteUserDialog, id)
        }
    }
    Component {
        id: guestTable
        AdminGuestTable {
            objectName: "guestTable"
            dashboard: root.dashboard
            deleteAction: (id) => root.dashboard.deleteAccount(root, deleteUserDialog, id)
        }
    }

    // The users tab's dialogs, opened through the dashboard.
    Component {
        id: createUserDialog
        AdminCreateUserDialog { objectName: "createUserDialog" }
    }
    Component {
        id: deleteUserDialog
        AdminDeleteUserDialog { objectName: "deleteUserDialog" }
    }
    Component {
        id: confirmDialog
        AdminConfirmDialog { objectName: "confirmDialog" }
    }
    Component {
        id: resendDialog
        AdminResendConfirmationDialog { objectName: "resendDialog" }
    }
}
