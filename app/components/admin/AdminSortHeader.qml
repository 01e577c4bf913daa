import QtQuick
import QtQuick.Controls.Basic
import Kirt

// A sortable column's header: its label, and only for the current column an arrow of the
// direction. The whole header is one tap target; with keyboard focus Space and Enter press it.
AbstractButton {
    id: root

    property string label
    property bool active: false
    property bool ascending: true
    property var tapAction: null
    // The room of its column: a longer label is cut with an ellipsis.
    property real maxWidth: 100000

    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    padding: 0
    onClicked: if (root.tapAction) root.tapAction()
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()
    Accessible.name: root.label

    contentItem: Row {
        spacing: 4
        Text {
            objectName: "sortLabel"
            width: Math.min(implicitWidth, root.maxWidth - (arrow.visible ? arrow.width + 4 : 0))
            anchors.verticalCenter: parent.verticalCenter
            text: root.label
            elide: Text.ElideRight
            maximumLineCount: 1
            font: Theme.styled(Theme.labelSmall, { weight: 600 })
            color: root.active || root.hovered ? Theme.textPrimary : Theme.textMuted
        }
        UiIcon {
            id: arrow
            objectName: "sortArrow"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.active
            glyph: root.ascending ? "\ue04a" : "\ue042" // arrow_up, arrow_down
            size: 12
            color: Theme.textPrimary
        }
    }
    background: Rectangle {
        radius: 4
        color: root.visualFocus ? Theme.hoverFill : Theme.alpha(Theme.hoverFill, 0)
    }
    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
