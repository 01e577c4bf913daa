import QtQuick
import QtQuick.Controls.Basic
import Kirt

// A drop-down choice of a form dialog: an outlined field with the chosen entry's label that
// opens the app's popup menu of `choices` ({value, label}). The chosen value goes to
// `chooseAction`.
Control {
    id: root

    property var choices: []
    property var current
    property var chooseAction: null
    readonly property alias menu: menu
    readonly property string currentLabel: {
        for (let i = 0; i < root.choices.length; ++i) {
            if (root.choices[i].value === root.current)
                return root.choices[i].label;
        }
        return "";
    }

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    implicitHeight: 36
    horizontalPadding: 10
    Accessible.role: Accessible.ButtonMenu
    Accessible.name: root.currentLabel

    background: Rectangle {
        radius: Theme.radiusControl
        color: root.hovered ? Theme.hoverFill : Theme.page
        border.width: root.visualFocus || menu.visible ? 1.5 : 1
        border.color: root.visualFocus || menu.visible ? Theme.primaryAccent : Theme.divider
    }

    contentItem: Item {
        implicitWidth: label.implicitWidth + 22
        Text {
            id: label
            objectName: "choiceLabel"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 22
            text: root.currentLabel
            elide: Text.ElideRight
            maximumLineCount: 1
            font: Theme.bodyMedium
            color: Theme.textPrimary
        }
        UiIcon {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            glyph: "\ue06d" // chevron-down
            size: 14
            color: Theme.textMuted
        }
    }

    function choose(value) {
        menu.close();
        if (root.chooseAction)
            root.chooseAction(value);
    }

    HoverHandler { cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: menu.open() }
    Keys.onPressed: event => {
        if (event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter && event.key !== Qt.Key_Space)
            return;
        menu.open();
        event.accepted = true;
    }

    UiPopupMenu {
        id: menu
        objectName: root.objectName + "Menu"
        y: root.height + 4
        width: Math.max(root.width, 160)
        radius: Theme.radiusControl

        Repeater {
            model: root.choices
            UiMenuEntry {
                required property var modelData
                required property int index
                objectName: root.objectName + "_" + index
                width: menu.availableWidth
                height: 34
                onClicked: root.choose(modelData.value)
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    text: modelData.label
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: Theme.styled(Theme.bodyMedium, { weight: modelData.value === root.current ? 600 : 400 })
                    color: modelData.value === root.current ? Theme.primaryAccent : Theme.textPrimary
                }
            }
        }
    }
}
