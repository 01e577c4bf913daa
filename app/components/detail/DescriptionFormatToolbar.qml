import QtQuick
import QtQuick.Layouts
import Kirt

// The row of format actions above the description editor: bold, italic, underline and link,
// then, at the far end, the larger view (when the field offers it) and Done.
RowLayout {
    id: root

    property var boldAction: null
    property var italicAction: null
    property var underlineAction: null
    property var linkAction: null
    property var expandAction: null
    property var doneAction: null
    property bool showExpand: false
    property color iconColor: Theme.textMuted
    property color accentColor: Theme.primaryAccent

    spacing: 0

    DescriptionFormatButton {
        objectName: "descBold"
        icon: "\ue05d" // bold
        tooltip: Tr.t("note_tool_bold", Tr.isGerman)
        iconColor: root.iconColor
        tapAction: root.boldAction
    }
    DescriptionFormatButton {
        objectName: "descItalic"
        icon: "\ue0fb" // italic
        tooltip: Tr.t("note_tool_italic", Tr.isGerman)
        iconColor: root.iconColor
        tapAction: root.italicAction
    }
    DescriptionFormatButton {
        objectName: "descUnderline"
        icon: "\ue19a" // underline
        tooltip: Tr.t("note_tool_underline", Tr.isGerman)
        iconColor: root.iconColor
        tapAction: root.underlineAction
    }
    DescriptionFormatButton {
        objectName: "descLink"
        icon: "\ue102" // link
        tooltip: Tr.t("note_link_insert_title", Tr.isGerman)
        iconColor: root.iconColor
        tapAction: root.linkAction
    }
    Item {
        objectName: "descSpacer"
        Layout.fillWidth: true
    }
    DescriptionFormatButton {
        objectName: "descExpand"
        visible: root.showExpand
        icon: "\ue113" // maximize_2
        tooltip: Tr.t("desc_expand", Tr.isGerman)
        iconColor: root.iconColor
        tapAction: root.expandAction
    }
    UiHoverSurface {
        objectName: "descDone"
        focusPolicy: Qt.NoFocus
        radius: 8
        horizontalPadding: 8
        Layout.minimumHeight: 28
        tapAction: root.doneAction
        Text {
            text: Tr.t("desc_done", Tr.isGerman)
            font: Theme.styled(Theme.labelMedium, { weight: 600 })
            color: root.accentColor
        }
    }
}
