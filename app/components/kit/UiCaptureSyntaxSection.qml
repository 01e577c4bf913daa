import QtQuick
import Kirt

// The capture shorthands behind a toggle, with a note for texts that arrive from outside.
// Collapsed whenever it is created.
Column {
    id: root

    property bool note: true
    property bool textMessages: false
    property string noteKey: "inbound_syntax_note"

    spacing: 8

    CaptureSyntaxSectionModel { id: section }

    UiHoverSurface {
        objectName: "syntaxToggle"
        radius: 4
        horizontalPadding: 0
        verticalPadding: 4
        selectedColor: Theme.selectedFill
        tapAction: () => section.toggle()

        Row {
            spacing: 4
            Text {
                objectName: "syntaxToggleText"
                anchors.verticalCenter: parent.verticalCenter
                text: section.toggleText
                font: Theme.styled(Theme.labelMedium, { weight: 600 })
                color: Theme.primaryAccent
            }
            UiIcon {
                anchors.verticalCenter: parent.verticalCenter
                glyph: section.chevron
                size: 14
                color: Theme.primaryAccent
            }
        }
    }

    UiCaptureSyntaxTable {
        objectName: "syntaxTable"
        visible: section.expanded
        width: root.width
        note: root.note
        textMessages: root.textMessages
    }

    Text {
        objectName: "syntaxNote"
        visible: section.expanded
        width: root.width
        text: Tr.t(root.noteKey, Tr.isGerman)
        wrapMode: Text.Wrap
        lineHeightMode: Text.ProportionalHeight
        lineHeight: 1.4
        font: Theme.styled(Theme.bodySmall, { letterSpacing: 0 })
        color: Theme.textMuted
    }
}
