import QtQuick
import QtQuick.Layouts
import Kirt

// A design card that switches one thing on or off: an icon box (accent fill while on, neutral
// while off), a title over a description, and a switch. A change is reported; the owner
// decides and sets `checked`.
Rectangle {
    id: root

    property string icon
    property string title
    property string description
    property bool checked: false
    property color onFill: Theme.accentFill
    property color offFill: Theme.hoverFill
    property color onIconColor: Theme.primaryAccent

    signal toggled(bool value)

    implicitHeight: row.implicitHeight + 2 * 16
    radius: Theme.radiusCard
    color: Theme.card
    border.width: 1
    border.color: Theme.divider

    RowLayout {
        id: row
        x: 16
        y: 16
        width: root.width - 32
        spacing: 12

        Rectangle {
            objectName: "toggleIconBox"
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: 36
            implicitHeight: 36
            radius: 10
            color: root.checked ? root.onFill : root.offFill
            UiColorBehavior on color {}

            UiIcon {
                anchors.centerIn: parent
                glyph: root.icon
                size: 18
                color: root.checked ? root.onIconColor : Theme.textMuted
            }
        }
        SettingsSwitchRow {
            objectName: "toggleRow"
            Layout.fillWidth: true
            title: root.title
            description: root.description
            checked: root.checked
            onToggled: (value) => root.toggled(value)
        }
    }
}
