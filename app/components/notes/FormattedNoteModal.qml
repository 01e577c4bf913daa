import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kirt

// The note editor window: a movable, resizable card over a dimming layer with the note's title,
// folder, parent task and formatted text. It saves by itself; every way out saves first.
UiDialogHost {
    id: root

    property string noteId
    property point dragOffset: Qt.point(0, 0)
    readonly property FormattedNoteModalModel model: noteModel

    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0

    onOpened: noteEditor.model.focusRequested()
    onClosed: noteModel.closed()

    FormattedNoteModalModel {
        id: noteModel
        noteId: root.noteId
        screenWidth: root.width
        screenHeight: root.height
        onCloseRequested: root.close()
    }

    contentItem: Item {
        id: layer

        Rectangle {
            objectName: "noteBarrier"
            anchors.fill: parent
            color: Theme.dialogBarrier
            MouseArea {
                anchors.fill: parent
                onClicked: noteModel.saveAndClose()
            }
        }

        UiModalCard {
            id: card
            objectName: "noteCard"
            wantedWidth: noteModel.shownWidth
            windowWidth: layer.width
            maxHeight: noteModel.shownHeight
            x: (layer.width - card.width) / 2 + root.dragOffset.x
            y: (layer.height - card.height) / 2 + root.dragOffset.y

            // Taps inside the card stay in the card.
            MouseArea {
                acceptedButtons: Qt.AllButtons
                implicitHeight: noteModel.shownHeight

                Item {
                    id: header
                    objectName: "noteHeader"
                    x: 20
                    y: 12
                    width: parent.width - 40
                    height: 44

                    HoverHandler { cursorShape: Qt.SizeAllCursor }
                    DragHandler {
                        target: null
                        property point start
                        onActiveChanged: if (active) start = root.dragOffset
                        onTranslationChanged: if (active) root.dragOffset = Qt.point(start.x + translation.x, start.y + translation.y)
                    }

                    RowLayout {
                        anchors.fill: parent
                        spacing: 10

                        UiIcon {
                            glyph: "\ue596" // notebook-pen
                            size: 20
                            color: noteModel.noteColor
                        }
                        Text {
                            objectName: "noteWindowTitle"
                            Layout.fillWidth: true
                            text: Tr.t("formatted_note_notes_studio_editor", Tr.isGerman)
                            maximumLineCount: 1
                            elide: Text.ElideRight
                            font: Theme.titleMedium
                            color: Theme.textPrimary
                        }
                        Row {
                            objectName: "noteSaveState"
                            visible: !noteModel.compact
                            spacing: 6
                            UiIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                glyph: noteModel.saveStateIcon
                                size: 14
                                color: AppState.textMutedColor
                            }
                            Text {
                                objectName: "noteSaveStateText"
                                anchors.verticalCenter: parent.verticalCenter
                                text: noteModel.saveStateText
                                font: Theme.labelMedium
                                color: AppState.textMutedColor
                            }
                        }
                        UiFilledButton {
                            objectName: "noteSaveClose"
                            visible: !noteModel.compact
                            label: Tr.t("formatted_note_save_close", Tr.isGerman)
                            leadingIcon: "\ue14d" // save
                            fillColor: noteModel.noteColor
                            textColor: noteModel.onNoteColor
                            tapAction: () => noteModel.saveAndClose()
                        }
                        UiGhostIconButton {
                            objectName: "noteClose"
                            icon: "\ue1b2" // x
                            tooltip: Tr.t("control_close", Tr.isGerman)
                            pressAction: () => noteModel.saveAndClose()
                        }
                    }
                }

                Row {
                    id: fields
                    objectName: "noteFields"
                    // One share of the row's width after the two gaps.
                    readonly property real share: (width - 2 * spacing) / (noteModel.titleShare + noteModel.folderShare + noteModel.parentShare)
                    x: 20
                    y: header.y + header.height + 16
                    width: parent.width - 40
                    height: 52
                    spacing: 12

                    UiTextInput {
                        id: titleField
                        objectName: "noteTitleField"
                        width: fields.share * noteModel.titleShare
                        height: fields.height
                        hint: Tr.t("formatted_note_note_title", Tr.isGerman)
                        text: noteModel.title
                        font: Theme.titleSmall
                        onTextEdited: noteModel.editTitle(titleField.text)
                        // The title is one line: Enter goes on to the body.
                        submitAction: () => noteEditor.focusBody()
                        background: Rectangle {
                            radius: Theme.radiusControl
                            color: Theme.card
                            border.width: titleField.activeFocus ? 1.5 : 1
                            border.color: titleField.activeFocus ? noteModel.noteColor : Theme.divider
                        }
                    }

                    AbstractButton {
                        id: folderBox
                        objectName: "noteFolderBox"
                        width: fields.share * noteModel.folderShare
                        height: fields.height
                        hoverEnabled: true
                        onClicked: noteModel.pickFolder(folderBox)
                        background: Rectangle {
                            radius: Theme.radiusControl
                            color: folderBox.hovered ? Theme.hoverFill : Theme.card
                            border.width: 1
                            border.color: Theme.divider
                        }
                        contentItem: RowLayout {
                            spacing: 10
                            Rectangle {
                                Layout.leftMargin: 2
                                implicitWidth: 32
                                implicitHeight: 32
                                radius: Theme.radiusControl
                                color: Theme.alpha(noteModel.noteColor, 0.12)
                                UiIcon {
                                    anchors.centerIn: parent
                                    glyph: "\ue0d7" // folder
                                    size: 16
                                    color: noteModel.noteColor
                                }
                            }
                            Column {
                                Layout.fillWidth: true
                                Text {
                                    width: parent.width
                                    text: noteModel.folderCaption
                                    elide: Text.ElideRight
                                    font: Theme.labelSmall
                                    color: Theme.textMuted
                                }
                                Text {
                                    objectName: "noteFolderName"
                                    width: parent.width
                                    text: noteModel.folder
                                    elide: Text.ElideRight
                                    font: Theme.labelLarge
                                    color: Theme.textPrimary
                                }
                            }
                            UiIcon {
                                Layout.rightMargin: 2
                                glyph: "\ue06d" // chevron-down
                                size: 16
                                color: Theme.textMuted
                            }
                        }
                    }

                    AbstractButton {
                        id: parentBox
                        objectName: "noteParentBox"
                        width: fields.share * noteModel.parentShare
                        height: fields.height
                        hoverEnabled: true
                        onClicked: noteModel.pickParent(parentBox)
                        background: Rectangle {
                            radius: Theme.radiusControl
                            color: parentBox.hovered ? Theme.hoverFill : Theme.card
                            border.width: 1
                            border.color: noteModel.parentBorder
                        }
                        contentItem: RowLayout {
                            spacing: 10
                            Rectangle {
                                Layout.leftMargin: 2
                                implicitWidth: 32
                                implicitHeight: 32
                                radius: Theme.radiusControl
                                color: noteModel.parentTileFill
                                UiIcon {
                                    anchors.centerIn: parent
                                    glyph: noteModel.parentGlyph
                                    size: 16
                                    color: noteModel.parentColor
                                }
                            }
                            Column {
                                Layout.fillWidth: true
                                Text {
                                    visible: !noteModel.hasParent
                                    width: parent.width
                                    text: noteModel.parentCaption
                                    elide: Text.ElideRight
                                    font: Theme.labelSmall
                                    color: Theme.textMuted
                                }
                                Text {
                                    objectName: "noteParentTitle"
                                    width: parent.width
                                    text: noteModel.parentTitle
                                    elide: Text.ElideRight
                                    font: Theme.labelLarge
                                    color: noteModel.parentTitleColor
                                }
                                Text {
                                    objectName: "noteParentLabel"
                                    visible: noteModel.hasParent
                                    width: parent.width
                                    text: noteModel.parentLabel
                                    elide: Text.ElideRight
                                    font: Theme.labelSmall
                                    color: noteModel.parentColor
                                }
                            }
                            UiHoverIconButton {
                                id: detach
                                objectName: "noteDetachParent"
                                visible: noteModel.hasParent
                                icon: "\ue19c" // unlink
                                size: 14
                                padding: 5
                                color: Theme.textMuted
                                semanticLabel: noteModel.detachTooltip
                                tapAction: () => noteModel.detachParent()
                                ToolTip.visible: detach.hovered
                                ToolTip.delay: Theme.tooltipDelayMs
                                ToolTip.text: noteModel.detachTooltip
                            }
                            UiIcon {
                                Layout.rightMargin: 2
                                glyph: "\ue06d" // chevron-down
                                size: 16
                                color: Theme.textMuted
                            }
                        }
                    }
                }

                FormattedNoteEditor {
                    id: noteEditor
                    objectName: "noteEditor"
                    x: 20
                    y: fields.y + fields.height + 16
                    width: parent.width - 40
                    height: parent.height - y - 16
                    markdown: noteModel.body
                    noteId: noteModel.noteId
                    placeholder: Tr.t("formatted_note_write_document_here", Tr.isGerman)
                    showWidthToggle: false
                    onEdited: markdown => noteModel.editBody(markdown)
                }

                // Resize handles over the content: the right edge, the bottom edge, the corner.
                Item {
                    objectName: "noteResizeRight"
                    anchors.right: parent.right
                    width: 8
                    height: parent.height
                    HoverHandler { cursorShape: Qt.SizeHorCursor }
                    DragHandler {
                        target: null
                        property real last: 0
                        onActiveChanged: last = 0
                        onTranslationChanged: if (active) { noteModel.resizeBy(translation.x - last, 0); last = translation.x; }
                    }
                }
                Item {
                    objectName: "noteResizeBottom"
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 8
                    HoverHandler { cursorShape: Qt.SizeVerCursor }
                    DragHandler {
                        target: null
                        property real last: 0
                        onActiveChanged: last = 0
                        onTranslationChanged: if (active) { noteModel.resizeBy(0, translation.y - last); last = translation.y; }
                    }
                }
                Item {
                    objectName: "noteResizeCorner"
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.rightMargin: 2
                    anchors.bottomMargin: 2
                    width: 20
                    height: 20
                    UiIcon {
                        anchors.centerIn: parent
                        glyph: "\ue1c5" // move-diagonal-2
                        size: 12
                        color: Theme.alpha(Theme.textMuted, 0.6)
                    }
                    HoverHandler { cursorShape: Qt.SizeFDiagCursor }
                    DragHandler {
                        target: null
                        property point last: Qt.point(0, 0)
                        onActiveChanged: last = Qt.point(0, 0)
                        onTranslationChanged: if (active) {
                            noteModel.resizeBy(translation.x - last.x, translation.y - last.y);
                            last = Qt.point(translation.x, translation.y);
                        }
                    }
                }
            }
        }
    }
}
