import QtQuick
import Kirt

// One entry of the task list's sort menu: the icon, the label and, for the current choice, a
// check mark.
UiMenuEntry {
    id: root

    property string label
    property string iconGlyph
    property bool current: false

    height: 36
    // The menu gives the width; the check mark sits at the right end of it, so the entry's own
    // width must not come from its contents.
    implicitWidth: 200

    Row {
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        spacing: 10
        UiIcon {
            anchors.verticalCenter: parent.verticalCenter
            glyph: root.iconGlyph
            size: 15
            color: root.current ? Theme.primaryAccent : Theme.textMuted
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.label
            font: Theme.styled(Theme.labelMedium, { weight: root.current ? 600 : 500 })
            color: Theme.textPrimary
        }
    }
    UiIcon {
        objectName: "sortEntryCheck"
        visible: root.current
        x: (parent ? parent.width : 0) - width
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        glyph: "\ue06c" // check
        size: 15
        color: Theme.primaryAccent
    }
}
