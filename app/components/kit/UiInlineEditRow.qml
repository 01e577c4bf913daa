import QtQuick
import QtQuick.Controls.Basic
import Kirt

// A property row of the detail panel and the create form: icon, label, value (or the
// placeholder), an optional clear button and, while its owner has it open, an editor unfolded
// beneath it. The owner opens and closes it in `tapAction`; Escape inside an open row asks the
// owner to close it.
Item {
    id: root

    property string icon
    property string label
    property string value
    property string placeholder
    property color valueColor: Theme.textPrimary
    property bool open: false
    property var tapAction: null
    property Component editor: null
    property var clearAction: null

    readonly property bool hovered: hover.hovered
    readonly property bool hasValue: root.value.length > 0
    readonly property bool trailingShown: UiKitRules.editRowTrailingShown(root.hovered, root.open, root.editor !== null, root.hasValue)
    readonly property bool editorShown: root.open && root.editor !== null

    implicitWidth: 320
    implicitHeight: row.height + editorHolder.height
    clip: true

    Keys.onEscapePressed: event => {
        if (!root.open) {
            event.accepted = false;
            return;
        }
        if (root.tapAction)
            root.tapAction();
    }

    Rectangle {
        objectName: "rowBackground"
        anchors.fill: parent
        radius: Theme.radiusControl
        color: Theme.alpha(Theme.textPrimary, root.open ? 0.05 : root.hovered ? 0.035 : 0)
        UiColorBehavior on color {}
    }

    Item {
        id: row
        objectName: "row"
        width: root.width
        height: Math.max(valueText.implicitHeight, 20) + 16

        HoverHandler {
            id: hover
            cursorShape: Qt.PointingHandCursor
        }
        TapHandler {
            onTapped: if (root.tapAction) root.tapAction()
        }

        UiIcon {
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            glyph: root.icon
            size: 14
            color: Theme.textMuted
        }
        Text {
            objectName: "rowLabel"
            x: 8 + 14 + 8
            width: 104
            anchors.verticalCenter: parent.verticalCenter
            text: root.label
            elide: Text.ElideRight
            maximumLineCount: 1
            font: Theme.styled(Theme.labelMedium, { weight: 500 })
            color: Theme.textMuted
        }
        Text {
            id: valueText
            objectName: "rowValue"
            x: 8 + 14 + 8 + 104
            width: Math.max(0, trailingBox.x - x - (clear.visible ? clear.width : 0))
            anchors.verticalCenter: parent.verticalCenter
            text: root.hasValue ? root.value : root.placeholder
            elide: Text.ElideRight
            maximumLineCount: 1
            font: Theme.styled(Theme.titleSmall, { weight: root.hasValue ? 600 : 400 })
            color: root.hasValue ? root.valueColor : Theme.alpha(Theme.textMuted, 0.75)
        }
        UiHoverSurface {
            id: clear
            objectName: "rowClear"
            visible: root.clearAction !== null && root.hasValue
            anchors.right: trailingBox.left
            anchors.verticalCenter: parent.verticalCenter
            padding: 2
            horizontalPadding: 2
            verticalPadding: 2
            radius: 4
            focusPolicy: Qt.NoFocus
            tapAction: () => { if (root.clearAction) root.clearAction(); }
            UiIcon { glyph: "\ue1b2"; size: 14; color: Theme.textMuted } // x
        }
        Item {
            id: trailingBox
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            width: 16 + 4
            height: 16
            UiIcon {
                objectName: "rowTrailing"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                glyph: root.editor === null ? "\ue1f9" : root.open ? "\ue070" : "\ue06d" // pencil, chevron up, chevron down
                size: root.editor === null ? 14 : 16
                color: Theme.textMuted
                opacity: root.trailingShown ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: Theme.hoverMs } }
            }
        }
    }

    Item {
        id: editorHolder
        objectName: "editorHolder"
        y: row.height
        width: root.width
        height: root.editorShown ? loader.height + 8 : 0
        clip: true
        Behavior on height { NumberAnimation { duration: Theme.unfoldMs; easing.type: Easing.OutCubic } }

        Loader {
            id: loader
            x: 8
            width: root.width - 16
            active: root.editorShown
            sourceComponent: root.editor
        }
    }
}
