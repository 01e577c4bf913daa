import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The idle surface of a description: the rendered Markdown, or a hint while it is blank. A tap
// starts editing, a link opens in the browser or mail program, and the button in the corner
// opens the larger view.
Item {
    id: root

    property RichDescriptionFieldModel field: null
    property string placeholder

    implicitWidth: 320
    implicitHeight: root.field ? root.field.readingHeightFor(holder.implicitHeight + 2 * root.field.readingPadding)
                               : holder.implicitHeight

    Rectangle {
        objectName: "readingFrame"
        anchors.fill: parent
        visible: root.field !== null && root.field.framed
        radius: 12
        color: root.field ? root.field.fillColor : "transparent"
        border.width: 1
        border.color: root.field ? root.field.borderColor : "transparent"
    }

    Rectangle {
        objectName: "readingPress"
        anchors.fill: parent
        radius: root.field ? root.field.readingRadius : 8
        color: tap.pressed ? Theme.hoverFill : Theme.alpha(Theme.hoverFill, 0)
    }

    Flickable {
        id: scroller
        objectName: "readingScroller"
        anchors.fill: parent
        anchors.margins: root.field ? root.field.readingPadding : 8
        clip: true
        contentWidth: width
        contentHeight: holder.implicitHeight
        interactive: root.field !== null && root.field.scrollsInside
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        // Behind the text: a click on a link goes to the text, any other to this.
        MouseArea {
            id: tap
            objectName: "readingTap"
            width: scroller.width
            height: Math.max(scroller.height, holder.implicitHeight)
            cursorShape: Qt.IBeamCursor
            onClicked: if (root.field) root.field.beginEditing()
        }

        Item {
            id: holder
            width: scroller.width
            implicitHeight: root.field && root.field.blank ? hint.implicitHeight : formatted.implicitHeight

            UiFormattedText {
                id: formatted
                objectName: "readingText"
                visible: root.field !== null && !root.field.blank
                width: parent.width
                // Hidden while the text is edited: rendering every keystroke there would
                // slow typing in a long description.
                text: root.field && root.visible ? root.field.text : ""
                baseSize: root.field ? root.field.fontSize : 14
            }

            Row {
                id: hint
                objectName: "readingHint"
                visible: root.field !== null && root.field.blank
                spacing: 8
                UiIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: "\ue185" // text
                    size: 16
                    color: Theme.alpha(root.field ? root.field.mutedColor : Theme.textMuted, 0.6)
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.placeholder
                    color: Theme.alpha(root.field ? root.field.mutedColor : Theme.textMuted, 0.7)
                    font: Theme.styled(Theme.bodyMedium, { weight: 400, letterSpacing: 0, scale: root.field ? root.field.hintScale : 1 })
                }
            }
        }
    }

    UiHoverIconButton {
        id: expandButton
        objectName: "readingExpand"
        visible: root.field !== null && root.field.showExpandButton
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: 2
        anchors.rightMargin: 2
        icon: "\ue113" // maximize_2
        size: 14
        padding: 8
        color: Theme.alpha(root.field ? root.field.mutedColor : Theme.textMuted, 0.7)
        semanticLabel: Tr.t("desc_expand", Tr.isGerman)
        tapAction: () => root.field.openExpanded(root)
        ToolTip.visible: expandButton.hovered
        ToolTip.delay: Theme.tooltipDelayMs
        ToolTip.text: Tr.t("desc_expand", Tr.isGerman)
    }
}
