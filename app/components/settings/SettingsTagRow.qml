import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kirt

// One tag on the tags page: its icon (a tap picks another), its name (a tap renames it in
// place), how many items carry it, and its delete button.
ColumnLayout {
    id: root

    // {id, name, glyph, usage, count} as the page's model lists it.
    property var tag: ({ id: "", name: "", glyph: "", usage: "", count: 0 })
    property SettingsTagsModel tags: null

    spacing: 0

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: Theme.divider
    }
    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: 4
        Layout.bottomMargin: 4
        spacing: 6

        UiGhostIconButton {
            objectName: "tagIcon"
            icon: root.tag.glyph
            tooltip: Tr.t("settings_tags_pick_icon", Tr.isGerman)
            color: Theme.primaryAccent
            pressAction: () => root.tags.changeIcon(root.tag.id)
        }
        UiInlineTitle {
            objectName: "tagName"
            Layout.fillWidth: true
            title: root.tag.name
            fontSize: 14
            fontWeight: 500
            commitAction: name => root.tags.rename(root.tag.id, name)
        }
        Text {
            objectName: "tagUsage"
            text: root.tag.usage
            font: Theme.bodySmall
            color: Theme.textMuted
        }
        UiGhostIconButton {
            id: remove
            objectName: "deleteTag"
            icon: "\ue18e" // trash-2
            tooltip: Tr.t("settings_tags_delete", Tr.isGerman)
            color: remove.hovered ? Theme.danger : Theme.textMuted
            pressAction: () => root.tags.openDelete(root.tag.id)
        }
    }
}
