import QtQuick
import QtQuick.Controls.Basic
import Kirt

// A searchable grid of tag icons: the common icons and then the whole catalogue, or the search
// results. A tap, or Enter on a search, reports the icon's name through `chooseAction`; the
// owner passes the new choice back as `selectedName`.
Column {
    id: root

    property string selectedName
    property var chooseAction: null
    property alias query: search.text

    spacing: 8

    TagIconPickerModel {
        id: picker
        query: search.text
        selectedName: root.selectedName
        gridWidth: area.width
    }

    UiTextInput {
        id: search
        objectName: "iconSearch"
        width: root.width
        hint: Tr.t("tag_icon_search_hint", Tr.isGerman)
        prefixIcon: "\ue151"
        prefixIconSize: 16
        submitAction: () => {
            const name = picker.enterPick();
            if (name.length > 0 && root.chooseAction)
                root.chooseAction(name);
        }
        Component.onCompleted: search.forceActiveFocus()
    }

    Item {
        width: root.width
        height: 300

        ListView {
            id: area
            objectName: "iconArea"
            anchors.fill: parent
            clip: true
            model: picker.rows
            boundsBehavior: Flickable.DragOverBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

            delegate: Loader {
                id: row

                required property var modelData
                width: area.width
                sourceComponent: row.modelData.kind === "heading" ? headingRow : iconRow

                Component {
                    id: headingRow
                    Item {
                        objectName: "iconHeading"
                        property string text: row.modelData.text
                        width: area.width
                        height: headingText.implicitHeight + 4 + (row.modelData.first ? 0 : 12)
                        Text {
                            id: headingText
                            anchors.bottom: parent.bottom
                            anchors.bottomMargin: 4
                            text: row.modelData.text
                            font: Theme.styled(Theme.labelSmall, { weight: 600 })
                            color: Theme.textMuted
                        }
                    }
                }
                Component {
                    id: iconRow
                    Row {
                        spacing: 4
                        height: picker.cellSize + 4
                        Repeater {
                            model: row.modelData.cells
                            delegate: UiHoverSurfaceIcon {
                                id: cell
                                required property var modelData
                                objectName: "icon_" + cell.modelData.name
                                width: picker.cellSize
                                height: picker.cellSize
                                iconName: cell.modelData.name
                                glyph: cell.modelData.glyph
                                fontFamily: cell.modelData.family
                                selected: cell.modelData.selected
                                color: cell.modelData.selected ? Theme.primaryAccent : Theme.textMuted
                                tapAction: () => { if (root.chooseAction) root.chooseAction(cell.modelData.name); }
                            }
                        }
                    }
                }
            }
        }

        Text {
            objectName: "iconSearchNone"
            anchors.centerIn: parent
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            visible: picker.noResults
            text: Tr.t("tag_icon_search_none", Tr.isGerman)
            font: Theme.styled(Theme.labelMedium, { weight: 400 })
            color: Theme.textMuted
        }
    }
}
