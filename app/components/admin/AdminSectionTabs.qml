import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The console's five tabs in a row that scrolls sideways when the room is short. A tap, Enter or
// Space on a tab reports its key, also for the tab already shown.
Flickable {
    id: root

    property string tab: "overview"
    signal picked(string key)

    readonly property var keys: ["overview", "revenue", "users", "announcements", "texts"]
    readonly property var icons: ({
        overview: "\ue1c1", // layout_dashboard
        revenue: "\ue0b8", // euro
        users: "\ue1a4", // users
        announcements: "\ue235", // megaphone
        texts: "\ue0fe" // languages
    })

    implicitHeight: tabRow.implicitHeight
    contentWidth: tabRow.implicitWidth
    contentHeight: tabRow.implicitHeight
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    Row {
        id: tabRow
        spacing: 20

        Repeater {
            model: root.keys

            UiHoverSurface {
                id: tabItem
                required property string modelData
                readonly property bool selected: tabItem.modelData === root.tab
                objectName: "adminTab_" + tabItem.modelData
                horizontalPadding: 4
                radius: 6
                selectedColor: Theme.alpha(Theme.selectedFill, 0)
                tapAction: () => root.picked(tabItem.modelData)
                Accessible.role: Accessible.PageTab
                Accessible.name: label.text

                Item {
                    implicitWidth: tabContent.implicitWidth
                    implicitHeight: tabContent.implicitHeight + 12

                    Row {
                        id: tabContent
                        y: 4
                        spacing: 8
                        UiIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            glyph: root.icons[tabItem.modelData]
                            size: 16
                            color: tabItem.selected ? Theme.primaryAccent : Theme.textMuted
                        }
                        Text {
                            id: label
                            anchors.verticalCenter: parent.verticalCenter
                            text: Tr.t("admin_tab_" + tabItem.modelData, Tr.isGerman)
                            font: Theme.titleSmall
                            color: tabItem.selected ? Theme.textPrimary : Theme.textMuted
                        }
                    }
                    Rectangle {
                        objectName: "tabUnderline"
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: 2
                        color: tabItem.selected ? Theme.primaryAccent : "transparent"
                    }
                }
            }
        }
    }
}
