import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kirt

// The settings screen: the list of sections in their groups beside the chosen section's page,
// or, in a narrow window, one of the two with a way back to the list. The home page keeps the
// shown key: a tap on an item is reported, and the frame follows the key it is given back.
Item {
    id: root

    property string section: "general"

    signal sectionPicked(string key)
    // A guest asked for an account from the card that stands in for a section's content.
    signal createAccount()

    // The pages by section key; each takes its place here as its view arrives.
    readonly property var pages: ({
        "general": generalPage,
        "features": featuresPage,
        "design": designPage,
        "workspaces": workspacesPage,
        "projects": projectsPage,
        "tags": tagsPage,
        "email": emailPage,
        "calendars": calendarsPage,
        "account": accountPage,
        "sms": smsPage,
        "shortcut": shortcutPage,
        "assistants": assistantsPage
    })

    Component {
        id: generalPage
        SettingsGeneralSection {}
    }
    Component {
        id: featuresPage
        ColumnLayout {
            objectName: "featuresPage"
            spacing: 16
            SettingsNavigationCard {
                objectName: "navigationCard"
                Layout.fillWidth: true
            }
            SettingsDayReviewCard {
                objectName: "dayReviewCard"
                Layout.fillWidth: true
            }
            SettingsFeaturesSection {
                objectName: "featuresCard"
                Layout.fillWidth: true
            }
        }
    }
    Component {
        id: designPage
        SettingsDesignSection {}
    }
    Component {
        id: workspacesPage
        SettingsWorkspacesSection {}
    }
    Component {
        id: projectsPage
        SettingsProjectsSection {}
    }
    Component {
        id: tagsPage
        SettingsTagsSection {}
    }
    Component {
        id: emailPage
        SettingsEmailSection {}
    }
    Component {
        id: calendarsPage
        SettingsCalendarsSection {}
    }
    Component {
        id: accountPage
        SettingsAccountSection {}
    }
    Component {
        id: smsPage
        SettingsInboundSmsCard {}
    }
    Component {
        id: shortcutPage
        SettingsInboundShortcutCard {}
    }
    Component {
        id: assistantsPage
        SettingsAssistantsCard {}
    }

    SettingsSectionModel {
        id: frame
        objectName: "settingsFrame"
        section: root.section
        onSectionPicked: (key) => root.sectionPicked(key)
    }

    Component.onCompleted: frame.viewShown(root)

    // A guest has no profile and no calendars to connect: those two sections offer the account.
    GuestSessionModel { id: guestSession }
    readonly property var guestCards: ({ "account": guestAccountCard, "calendars": guestCalendarCard })
    Component {
        id: guestAccountCard
        GuestAccountSettingsCard {
            objectName: "guestSettingsCard"
            bodyKey: "guest_settings_body"
            onCreateAccount: root.createAccount()
        }
    }
    Component {
        id: guestCalendarCard
        GuestAccountSettingsCard {
            objectName: "guestSettingsCard"
            bodyKey: "guest_calendar_body"
            onCreateAccount: root.createAccount()
        }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            objectName: "settingsNav"
            Layout.fillHeight: true
            Layout.fillWidth: frame.listFillsWidth
            Layout.preferredWidth: frame.listWidth
            visible: frame.showList
            color: frame.frameColor

            Flickable {
                anchors.fill: parent
                contentHeight: navColumn.implicitHeight + 24
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                ScrollBar.vertical: ScrollBar {}

                Column {
                    id: navColumn
                    x: 8
                    y: 12
                    width: parent.width - 16
                    spacing: 2

                    Repeater {
                        model: frame.rows

                        delegate: Column {
                            id: line

                            required property var modelData

                            width: navColumn.width

                            Item {
                                width: 1
                                height: line.modelData.spaceAbove
                            }
                            SettingsNavGroupLabel {
                                objectName: "settingsHeading"
                                visible: line.modelData.heading
                                x: 12
                                width: line.width - 24
                                topPadding: 4
                                bottomPadding: 6
                                label: line.modelData.label
                            }
                            SettingsSidebarItem {
                                objectName: "settingsItem_" + line.modelData.key
                                visible: !line.modelData.heading
                                width: line.width
                                icon: line.modelData.icon
                                label: line.modelData.label
                                selected: line.modelData.selected
                                trailing: line.modelData.hasBadge ? countBadge : null
                                onTapped: frame.pick(line.modelData.key)
                            }
                            Component {
                                id: countBadge

                                SettingsCountBadge {
                                    objectName: "settingsBadge"
                                    count: line.modelData.badge
                                }
                            }
                        }
                    }
                }
            }

            Rectangle {
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                width: 1
                color: Theme.divider
            }
        }

        ColumnLayout {
            objectName: "settingsContentSide"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: frame.showContent
            spacing: 0

            UiHoverSurface {
                objectName: "settingsBack"
                Layout.leftMargin: 8
                Layout.topMargin: 8
                visible: frame.showBackRow
                implicitHeight: 36
                radius: 8
                leftPadding: 8
                rightPadding: 12
                tapAction: () => frame.back()

                Row {
                    spacing: 8

                    UiIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        glyph: frame.backIcon
                        size: 18
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: frame.backLabel
                        font: Theme.styled(Theme.titleSmall, { weight: 500 })
                        color: Theme.textPrimary
                    }
                }
            }

            Flickable {
                id: contentScroll
                objectName: "settingsContent"
                Layout.fillWidth: true
                Layout.fillHeight: true
                contentHeight: page.height + 2 * frame.contentPadding
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                ScrollBar.vertical: ScrollBar {}

                Loader {
                    id: page
                    objectName: "settingsPage"
                    readonly property string key: frame.contentKey
                    width: Math.min(frame.contentMaxWidth, contentScroll.width - 2 * frame.contentPadding)
                    x: (contentScroll.width - width) / 2
                    y: frame.contentPadding
                    sourceComponent: (guestSession.guest ? root.guestCards[page.key] : undefined) ?? root.pages[page.key] ?? null
                }
            }
        }
    }
}
