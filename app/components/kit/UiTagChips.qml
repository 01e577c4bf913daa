import QtQuick
import Kirt

// A node's tags, or the "add tag" text while it has none; the whole control opens the tag
// picker for the node. `changeAction` receives the node's tag ids after each change there.
Item {
    id: root

    property string nodeId
    property var tagIds: []
    property var changeAction: null
    property real maxWidth: 400

    readonly property TagChipsModel model: TagChipsModel {
        nodeId: root.nodeId
        tagIds: root.tagIds
        onPicked: ids => { if (root.changeAction) root.changeAction(ids); }
    }

    implicitWidth: (root.model.hasTags ? labels.childrenRect.width : addRow.implicitWidth) + 12
    implicitHeight: Math.max(26, (root.model.hasTags ? labels.childrenRect.height : addRow.implicitHeight) + 6)

    Accessible.role: Accessible.Button
    Accessible.name: Tr.t("tag_add", Tr.isGerman)

    Rectangle {
        objectName: "tagChipsSurface"
        anchors.fill: parent
        radius: Math.min(height / 2, Theme.radiusPill)
        color: hover.hovered ? Theme.hoverFill : Theme.alpha(Theme.hoverFill, 0)
        UiColorBehavior on color {}
    }

    // 8 px between labels and 2 px between lines: each label carries its own gaps.
    Flow {
        id: labels
        objectName: "tagChipsLabels"
        visible: root.model.hasTags
        x: 6
        y: 3
        width: root.maxWidth - 12
        Repeater {
            model: root.model.tags
            Item {
                id: cell
                required property var modelData
                width: label.implicitWidth + 8
                height: label.implicitHeight + 2
                UiTagLabel {
                    id: label
                    objectName: "tagLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    name: cell.modelData.name
                    iconName: cell.modelData.icon
                    fontSize: 13
                    maxWidth: 140
                }
            }
        }
    }

    Row {
        id: addRow
        objectName: "tagChipsAdd"
        visible: !root.model.hasTags
        x: 6
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        UiIcon {
            anchors.verticalCenter: parent.verticalCenter
            glyph: KirtIcons.tagIcon("hash")
            size: 14
            color: Theme.textMuted
        }
        Text {
            objectName: "tagChipsAddText"
            anchors.verticalCenter: parent.verticalCenter
            text: Tr.t("tag_add", Tr.isGerman)
            font: Theme.styled(Theme.bodySmall, { scale: 13 / 12 })
            color: Theme.textMuted
        }
    }

    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: root.model.open(root)
    }
}
