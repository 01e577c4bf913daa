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
        }
    }
}
