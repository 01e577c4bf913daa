import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kirt

// The bar on top of the console: its title, the app version chip, refresh and add-user, and the
// tabs below. An action that is not given hides its control (add-user) or leaves the chip as
// a plain label.
Rectangle {
    id: root

    property bool loading: false
    property string versionText
    property bool versionUnset: false
    property string tab: "overview"
    property var refreshAction: null
    property var addUserAction: null
    property var editVersionAction: null
    property var tabAction: null

    implicitHeight: column.implicitHeight + 16
    color: Theme.card

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Theme.divider
    }

    ColumnLayout {
        id: column
        x: 28
        y: 16
        width: root.width - 56
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            Rectangle {
                implicitWidth: 36
                implicitHeight: 36
                radius: 8
                color: Theme.alpha(Theme.primaryAccent, AdminLayout.badgeTint(Theme.isDarkMode))
                UiIcon {
                    anchors.centerIn: parent
                    glyph: "\ue647" // shield_user
                    size: 20
                    color: Theme.primaryAccent
                }
            }
            Text {
                Layout.fillWidth: true
                Layout.maximumWidth: implicitWidth
                text: Tr.t("admin_dashboard", Tr.isGerman)
                font: Theme.titleLarge
                color: Theme.textPrimary
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Item {
                implicitWidth: chip.implicitWidth
                implicitHeight: chip.implicitHeight

                UiHoverSurface {
                    id: chip
                    objectName: "versionChip"
                    readonly property bool editable: root.editVersionAction !== null
                    anchors.fill: parent
                    radius: Theme.radiusPill
                    horizontalPadding: 10
                    focusPolicy: chip.editable ? Qt.StrongFocus : Qt.NoFocus
                    hoverEnabled: chip.editable
                    tapAction: chip.editable ? () => root.editVersionAction() : null
                    ToolTip.visible: chip.editable && chip.hovered
                    ToolTip.delay: Theme.tooltipDelayMs
                    ToolTip.text: Tr.t("admin_version_edit", Tr.isGerman)
                    Accessible.role: Accessible.Button
                    Accessible.name: chipLabel.text

                    Row {
                        spacing: 6
                        topPadding: 4
                        bottomPadding: 4
                        Text {
                            id: chipLabel
                            objectName: "versionLabel"
                            anchors.verticalCenter: parent.verticalCenter
                            text: root.versionText
                            font: Theme.styled(Theme.labelMedium, { weight: 600 })
                            color: root.versionUnset ? Theme.textMuted : Theme.textPrimary
                        }
                        UiIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: chip.editable
                            glyph: "\ue1f9" // pencil
                            size: 12
                            color: Theme.textMuted
                        }
                    }
                }
                Rectangle {
                    anchors.fill: parent
                    radius: Theme.radiusPill
                    color: "transparent"
                    border.width: 1
                    border.color: Theme.divider
                }
            }
            Item { Layout.fillWidth: true }
            UiHoverSurface {
                id: refresh
                objectName: "refreshButton"
                enabled: !root.loading
                radius: Theme.radiusPill
                horizontalPadding: 8
                implicitWidth: 36
                implicitHeight: 36
                tapAction: () => { if (root.refreshAction) root.refreshAction() }
                ToolTip.visible: refresh.hovered
                ToolTip.delay: Theme.tooltipDelayMs
                ToolTip.text: Tr.t("admin_refresh", Tr.isGerman)
                Accessible.role: Accessible.Button
                Accessible.name: Tr.t("admin_refresh", Tr.isGerman)

                Item {
                    implicitWidth: 20
                    implicitHeight: 20
                    UiIcon {
                        anchors.centerIn: parent
                        visible: !root.loading
                        glyph: "\ue145" // refresh_cw
                        size: 20
                        color: Theme.textMuted
                    }
                    Loader {
                        objectName: "refreshSpinner"
                        anchors.centerIn: parent
                        active: root.loading
                        sourceComponent: AuthSpinner {
                            size: 18
                            color: Theme.textMuted
                        }
                    }
                }
            }
            UiFilledButton {
                objectName: "addUserButton"
                visible: root.addUserAction !== null
                label: Tr.t("admin_add_user", Tr.isGerman)
                leadingIcon: "\ue1a2" // user_plus
                leadingIconSize: 18
                fillColor: Theme.primaryAccent
                textColor: Theme.onPrimaryButton
                tapAction: () => root.addUserAction()
            }
        }

        AdminSectionTabs {
            objectName: "sectionTabs"
            Layout.fillWidth: true
            tab: root.tab
            onPicked: (key) => { if (root.tabAction) root.tabAction(key) }
        }
    }
}
