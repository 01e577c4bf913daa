import QtQuick
import QtQuick.Controls.Basic
import Kirt

// One row of a pick list: a checkbox, the icon, the label and, right-aligned, the detail. A
// disabled row is faded, unchecked and ignores taps.
Item {
    id: root

    property bool selected: false
    property string label
    property string detail
    property bool allowed: true
    property string icon
    property var changedAction: null

    implicitHeight: 28
    implicitWidth: 320

    function toggle() {
        if (root.allowed && root.changedAction)
            root.changedAction(!root.selected);
    }

    HoverHandler { enabled: root.allowed; cursorShape: Qt.PointingHandCursor }
    TapHandler { enabled: root.allowed; onTapped: root.toggle() }

    CheckBox {
        id: box
        objectName: "pickBox"
        width: 24
        height: 24
        padding: 0
        anchors.verticalCenter: parent.verticalCenter
        enabled: root.allowed
        checked: root.allowed && root.selected
        onToggled: {
            const value = box.checked;
            box.checked = Qt.binding(() => root.allowed && root.selected);
            if (root.changedAction)
                root.changedAction(value);
        }
        indicator: Rectangle {
            x: 4
            y: 4
            width: 16
            height: 16
            radius: 4
            color: box.checked ? Theme.primaryAccent : "transparent"
            border.width: box.checked ? 0 : 1.5
            border.color: box.enabled ? Theme.textMuted : Theme.alpha(Theme.textMuted, 0.4)
            UiIcon {
                anchors.centerIn: parent
                visible: box.checked
                glyph: "\ue06c" // check
                size: 12
                color: Theme.onPrimaryButton
            }
        }
        contentItem: Item {}
    }
    UiIcon {
        id: glyph
        x: 30
        anchors.verticalCenter: parent.verticalCenter
        glyph: root.icon
        size: 14
        color: Theme.textSecondary
        opacity: root.allowed ? 1 : 0.5
    }
    Text {
        objectName: "pickLabel"
        x: 50
        anchors.verticalCenter: parent.verticalCenter
        width: root.width - x - (detailText.visible ? detailText.width + 8 : 0)
        text: root.label
        elide: Text.ElideRight
        maximumLineCount: 1
        font: Theme.bodySmall
        color: Theme.textPrimary
        opacity: root.allowed ? 1 : 0.5
    }
    Text {
        id: detailText
        objectName: "pickDetail"
        visible: root.detail.length > 0
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, root.width * 0.45)
        horizontalAlignment: Text.AlignRight
        text: root.detail
        elide: Text.ElideRight
        font: Theme.labelSmall
        color: Theme.textMuted
    }
}
