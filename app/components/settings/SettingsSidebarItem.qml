import QtQuick
import QtQuick.Layouts
import Kirt

// One section of the settings navigation: its icon and name, marked while it shows, with an
// optional view after the name (as a rule its count badge).
UiHoverSurface {
    id: root

    property string icon
    property string label
    property color selectedIconColor: Theme.primaryAccent
    property color selectedTextColor: Theme.textPrimary
    property color color: Theme.textMuted
    property Component trailing: null

    signal tapped()

    implicitHeight: 40
    radius: 8
    leftPadding: 12
    rightPadding: 12
    alignment: Qt.AlignLeft | Qt.AlignVCenter
    tapAction: () => root.tapped()

    RowLayout {
        spacing: 12
        width: root.availableWidth

        UiIcon {
            glyph: root.icon
            size: 18
            color: root.selected ? root.selectedIconColor : root.color
        }
        Text {
            Layout.fillWidth: true
            text: root.label
            elide: Text.ElideRight
            font: Theme.styled(Theme.titleSmall, { weight: root.selected ? 600 : 500 })
            color: root.selected ? root.selectedTextColor : root.color
        }
        Loader {
            objectName: "trailing"
            visible: root.trailing !== null
            sourceComponent: root.trailing
        }
    }
}
