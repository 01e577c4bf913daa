import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The filled confirm button of the completion dialogs: white text on the given colour.
AbstractButton {
    id: root

    property string label
    property color fillColor: Theme.primary
    property var tapAction: null

    horizontalPadding: 18
    verticalPadding: 8
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    onClicked: if (root.tapAction) root.tapAction()
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    contentItem: Text {
        text: root.label
        font.family: Theme.fontFamily
        font.pixelSize: 13
        font.weight: 600
        color: "white"
    }
    background: Rectangle {
        radius: Theme.radiusControl
        color: root.pressed ? Qt.darker(root.fillColor, 1.15)
             : root.hovered ? Qt.lighter(root.fillColor, 1.08) : root.fillColor
        border.width: root.visualFocus ? 1.5 : 0
        border.color: Theme.primaryAccent
    }
    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
