import QtQuick
import Kirt

// One fact in a task list row's meta line: stars, the project's dot and name, the tags, the
// linked goal, or an icon with a text, in the item's own colour when it has one.
Item {
    id: root

    property var item: ({})
    property var tags: []
    property color goalColor: Theme.primaryAccent

    readonly property color tint: root.item.color ?? Theme.textMuted
    readonly property font metaFont: Theme.styled(Theme.bodySmall, { weight: 500 })

    implicitWidth: content.item ? content.item.implicitWidth : 0
    implicitHeight: content.item ? Math.max(16, content.item.implicitHeight) : 16

    Loader {
        id: content
        anchors.verticalCenter: parent.verticalCenter
        sourceComponent: root.item.kind === "stars" ? stars
                         : root.item.kind === "project" ? project
                         : root.item.kind === "tags" ? tagLabels
                         : root.item.kind === "goal" ? goal : plain
    }

    Component {
        id: stars
        Row {
            spacing: 1
            Repeater {
                model: root.item.stars ?? 0
                UiStarGlyph {
                    size: 12
                    width: 12
                    height: 12
                    filled: true
                    color: root.tint
                }
            }
        }
    }
    Component {
        id: project
        Row {
            spacing: 4
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 7
                height: 7
                radius: 3.5
                color: root.tint
            }
            Text {
                objectName: "metaText_project"
                text: root.item.text ?? ""
                font: root.metaFont
                color: root.tint
            }
        }
    }
    Component {
        id: tagLabels
        UiTagLabelsInline {
            width: Math.min(implicitWidth, 320)
            tags: root.tags
            maxShown: 3
        }
    }
    Component {
        id: goal
        UiGoalLinkBadge {
            title: root.item.text ?? ""
            maxWidth: 140
            plain: true
            color: root.goalColor
        }
    }
    Component {
        id: plain
        Row {
            spacing: 4
            UiIcon {
                anchors.verticalCenter: parent.verticalCenter
                glyph: root.item.icon ?? ""
                size: 12
                color: root.tint
            }
            Text {
                objectName: "metaText_" + (root.item.kind ?? "")
                text: root.item.text ?? ""
                font: root.metaFont
                color: root.tint
            }
        }
    }
}
