import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The box beside the group cards that makes a new group: a child dropped on it starts one, a
// click (or Enter, Space) asks for a new group by name.
DropArea {
    id: root

    property color borderColor: Theme.divider
    property color mutedColor: Theme.textMuted
    // Given the dropped child's id.
    property var dropAction: null
    property var tapAction: null

    readonly property bool hovering: root.containsDrag

    keys: ["zoomnode"]
    implicitWidth: 320
    implicitHeight: 140

    onEntered: drag => {
        drag.accepted = !!(drag.source && drag.source.nodeId);
    }
    onDropped: drop => {
        const nodeId = drop.source.nodeId;
        drop.accept();
        if (root.dropAction)
            root.dropAction(nodeId);
    }

    UiShadow {
        anchors.fill: box
        visible: root.hovering
        radius: 12
        color: Theme.raisedShadow.color
        offsetX: Theme.raisedShadow.offsetX
        offsetY: Theme.raisedShadow.offsetY
        blur: Theme.raisedShadow.blur
    }

    AbstractButton {
        id: box
        objectName: "newGroupBox"
        anchors.fill: parent
        focusPolicy: Qt.TabFocus
        hoverEnabled: true
        Accessible.name: label.text
        onClicked: if (root.tapAction) root.tapAction()
        Keys.onReturnPressed: box.clicked()
        Keys.onEnterPressed: box.clicked()

        background: Rectangle {
            radius: 12
            color: root.hovering ? Theme.alpha(Theme.primary, Theme.isDarkMode ? 0.2 : 0.1)
                 : Theme.isDarkMode ? Theme.alpha("#151B1C", 0.6) : Theme.alpha("#F1F1EC", 0.7)
            border.width: root.hovering || box.visualFocus ? 2 : 1.2
            border.color: root.hovering || box.visualFocus ? Theme.primaryAccent : root.borderColor
            UiColorBehavior on color {}
        }

        contentItem: Item {
            Column {
                anchors.centerIn: parent
                width: parent.width - 32
                spacing: 8

                UiIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    glyph: "\ue0d9" // folder_plus
                    size: 28
                    color: root.hovering ? Theme.primaryAccent : root.mutedColor
                }
                Text {
                    id: label
                    objectName: "newGroupText"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: root.hovering ? Tr.t("drop_new_group_hover", Tr.isGerman)
                                        : Tr.t("zoom_view_drag_drop_subnode_here", Tr.isGerman)
                    font: Theme.styled(Theme.labelMedium, { weight: 600 })
                    color: root.hovering ? Theme.primaryAccent : root.mutedColor
                }
            }
        }

        HoverHandler { cursorShape: Qt.PointingHandCursor }
    }
}
