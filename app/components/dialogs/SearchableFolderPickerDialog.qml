import QtQuick
import QtQuick.Controls.Basic
import Kirt

// Picks the folder of a note, finds one by part of its name, or makes a new one from what was
// typed. A pick closes the dialog; closing it otherwise picks nothing.
UiCenteredDialog {
    id: root

    readonly property SearchableFolderPickerModel model: SearchableFolderPickerModel {
        query: searchField.text
        onCloseRequested: root.shown = false
    }
    readonly property real windowWidth: root.parent ? root.parent.width : 428
    readonly property real windowHeight: root.parent ? root.parent.height : 640

    shown: true
    wantedWidth: Math.max(280, Math.min(380, root.windowWidth - 48)) + 40
    onDismissed: root.shown = false

    Item {
        implicitHeight: Math.max(300, Math.min(420, root.windowHeight * 0.6)) + 40 + header.height

        Item {
            id: header
            x: 20
            y: 14
            width: parent.width - 40
            height: 36
            UiIcon {
                id: titleIcon
                anchors.verticalCenter: parent.verticalCenter
                glyph: "\ue0d7" // folder
                size: 18
                color: root.model.noteColor
            }
            Text {
                objectName: "folderPickerTitle"
                anchors.left: titleIcon.right
                anchors.leftMargin: 10
                anchors.right: closeButton.left
                anchors.verticalCenter: parent.verticalCenter
                text: Tr.t("notes_folder_picker_title", Tr.isGerman)
                elide: Text.ElideRight
                font: Theme.styled(Theme.titleMedium, { weight: 600 })
                color: Theme.textPrimary
            }
            UiHoverIconButton {
                id: closeButton
                objectName: "folderPickerClose"
                anchors.right: parent.right
                anchors.rightMargin: -6
                anchors.verticalCenter: parent.verticalCenter
                icon: "\ue1b2" // x
                size: 18
                padding: 6
                semanticLabel: Tr.t("cancel", Tr.isGerman)
                tapAction: () => root.shown = false
            }
        }

        UiTextInput {
            id: searchField
            objectName: "folderPickerSearch"
            x: 20
            y: header.y + header.height + 8
            width: parent.width - 40
            prefixIcon: "\ue151" // search
            hint: Tr.t("folder_picker_search_hint", Tr.isGerman)
            clearable: true
            focus: true
            Component.onCompleted: searchField.forceActiveFocus()
        }

        Rectangle {
            id: createEntry
            objectName: "folderPickerCreate"
            visible: root.model.showCreate
            x: 20
            y: searchField.y + searchField.height + 12
            width: parent.width - 40
            height: root.model.showCreate ? 40 : 0
            radius: Theme.radiusControl
            color: Theme.alpha(root.model.noteColor, createHover.hovered ? 0.16 : 0.08)
            HoverHandler { id: createHover; cursorShape: Qt.PointingHandCursor }
            TapHandler { onTapped: root.model.create() }
            UiIcon {
                id: createIcon
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                glyph: "\ue0d9" // folder-plus
                size: 16
                color: root.model.noteColor
            }
            Text {
                objectName: "folderPickerCreateText"
                anchors.left: createIcon.right
                anchors.leftMargin: 10
                anchors.right: createArrow.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: root.model.createText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Theme.styled(Theme.bodyMedium, { weight: 600 })
                color: root.model.noteColor
            }
            UiIcon {
                id: createArrow
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                glyph: "\ue049" // arrow-right
                size: 14
                color: root.model.noteColor
            }
        }

        ListView {
            id: list
            objectName: "folderPickerList"
            x: 20
            y: createEntry.y + createEntry.height + (root.model.showCreate ? 8 : 0)
            width: parent.width - 40
            height: parent.height - y - 20
            clip: true
            spacing: 4
            boundsBehavior: Flickable.StopAtBounds
            model: root.model.rows

            delegate: Rectangle {
                id: entry
                required property var modelData
                objectName: "folderPickerEntry_" + entry.modelData.name
                width: list.width
                height: 40
                radius: Theme.radiusControl
                color: entry.modelData.marked ? Theme.selectedFill : entryHover.hovered ? Theme.hoverFill : Theme.alpha(Theme.hoverFill, 0)
                HoverHandler { id: entryHover; cursorShape: Qt.PointingHandCursor }
                TapHandler { onTapped: root.model.pick(entry.modelData.name) }
                UiIcon {
                    id: folderIcon
                    x: 10
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: "\ue0d7" // folder
                    size: 16
                    color: root.model.noteColor
                }
                Text {
                    anchors.left: folderIcon.right
                    anchors.leftMargin: 10
                    anchors.right: badge.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: entry.modelData.name
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: Theme.styled(Theme.bodyMedium, { weight: 500 })
                    color: Theme.textPrimary
                }
                Rectangle {
                    id: badge
                    anchors.right: check.visible ? check.left : parent.right
                    anchors.rightMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    width: countText.implicitWidth + 12
                    height: countText.implicitHeight + 4
                    radius: height / 2
                    color: Theme.alpha(entry.modelData.marked ? root.model.noteColor : Theme.textMuted, 0.12)
                    Text {
                        id: countText
                        objectName: "folderPickerCount"
                        anchors.centerIn: parent
                        text: entry.modelData.countText
                        font: Theme.labelSmall
                        color: entry.modelData.marked ? root.model.noteColor : Theme.textMuted
                    }
                }
                UiIcon {
                    id: check
                    objectName: "folderPickerCheck"
                    visible: entry.modelData.marked
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: "\ue06c" // check
                    size: 14
                    color: root.model.noteColor
                }
            }
        }
    }
}
