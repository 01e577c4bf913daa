import QtQuick
import Kirt

// One line of the tag picker: an icon button that changes the icon, the label, and a check on a
// tag the node carries. A tap beside the icon button runs `tapAction`. The look (colours, fill,
// weight) comes from the picker's model.
Rectangle {
    id: root

    property string glyph
    property string label
    property bool selected: false
    property bool isCreate: false
    property color textColor: Theme.textMuted
    property color iconColor: Theme.textMuted
    property color fill: Theme.alpha(Theme.selectedFill, 0)
    property int weight: 500
    property var tapAction: null
    property var iconTapAction: null

    implicitWidth: 280
    implicitHeight: 40
    radius: Theme.radiusControl
    color: root.fill
    UiColorBehavior on color { duration: 200 }

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: if (root.tapAction) root.tapAction()
    }

    UiHoverIconButton {
        id: iconButton
        objectName: "tagRowIcon"
        x: 2
        anchors.verticalCenter: parent.verticalCenter
        icon: root.glyph
        size: 16
        padding: 6
        color: root.iconColor
        semanticLabel: Tr.t("settings_tags_pick_icon", Tr.isGerman)
        tapAction: () => { if (root.iconTapAction) root.iconTapAction(); }
    }
    Text {
        objectName: "tagRowLabel"
        anchors.left: iconButton.right
        anchors.leftMargin: 8
        anchors.right: check.visible ? check.left : parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        text: root.label
        elide: Text.ElideRight
        maximumLineCount: 1
        font: Theme.styled(Theme.bodyMedium, { weight: root.weight })
        color: root.textColor
    }
    UiIcon {
        id: check
        objectName: "tagRowCheck"
        visible: root.selected
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        glyph: "\ue06c" // check
        size: 14
        color: Theme.primaryAccent
    }
}
