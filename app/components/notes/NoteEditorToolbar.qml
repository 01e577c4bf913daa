import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The formatting bar above a note: inline formats, headings, line formats, link and image, and
// the full-width toggle. Its row scrolls sideways when it does not fit.
Rectangle {
    id: root

    property var boldAction: null
    property var italicAction: null
    property var strikethroughAction: null
    property var inlineCodeAction: null
    property var headingAction: null
    property var quoteAction: null
    property var bulletListAction: null
    property var numberedListAction: null
    property var checklistAction: null
    property var linkAction: null
    // None hides the image control.
    property var imageAction: null
    property bool imageUploading: false
    // None hides the width toggle.
    property var toggleWidthAction: null
    property bool fullWidth: false
    property string widthTooltip
    property string widthIcon
    property color widthIconColor: Theme.textPrimary
    property color noteColor: Theme.primaryAccent
    property color surface: Theme.card

    implicitHeight: row.implicitHeight + 8
    radius: 10
    color: root.surface
    border.width: 1
    border.color: Theme.divider

    Flickable {
        id: strip
        objectName: "noteToolbarStrip"
        anchors.fill: parent
        anchors.leftMargin: 6
        anchors.rightMargin: 6
        contentWidth: row.implicitWidth
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Row {
            id: row
            anchors.verticalCenter: parent.verticalCenter

            NoteToolbarButton {
                objectName: "noteToolBold"
                icon: "\ue05d"
                tooltip: Tr.t("note_tool_bold", Tr.isGerman)
                tapAction: root.boldAction
            }
            NoteToolbarButton {
                objectName: "noteToolItalic"
                icon: "\ue0fb"
                tooltip: Tr.t("note_tool_italic", Tr.isGerman)
                tapAction: root.italicAction
            }
            NoteToolbarButton {
                objectName: "noteToolStrike"
                icon: "\ue177"
                tooltip: Tr.t("note_tool_strike", Tr.isGerman)
                tapAction: root.strikethroughAction
            }
            NoteToolbarButton {
                objectName: "noteToolCode"
                icon: "\ue093"
                tooltip: Tr.t("note_tool_code", Tr.isGerman)
                tapAction: root.inlineCodeAction
            }
            NoteToolbarDivider { anchors.verticalCenter: parent.verticalCenter }
            NoteToolbarButton {
                id: headingButton
                objectName: "noteToolHeadings"
                icon: "\ue384"
                tooltip: Tr.t("note_tool_headings", Tr.isGerman)
                tapAction: () => headingMenu.open()

                UiPopupMenu {
                    id: headingMenu
                    objectName: "noteHeadingMenu"
                    y: headingButton.height + 4
                    width: 240

                    Repeater {
                        model: [1, 2, 3]
                        UiMenuEntry {
                            id: entry
                            required property int modelData
                            objectName: "noteHeading" + modelData
                            height: 36
                            onClicked: {
                                headingMenu.close();
                                if (root.headingAction)
                                    root.headingAction(modelData);
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: Tr.t("note_tool_h" + entry.modelData, Tr.isGerman)
                                color: Theme.textPrimary
                                font: Theme.bodyMedium
                            }
                        }
                    }
                }
            }
            NoteToolbarButton {
                objectName: "noteToolCallout"
                icon: "\ue49e"
                tooltip: Tr.t("note_tool_callout", Tr.isGerman)
                tapAction: root.quoteAction
            }
            NoteToolbarDivider { anchors.verticalCenter: parent.verticalCenter }
            NoteToolbarButton {
                objectName: "noteToolBullets"
                icon: "\ue106"
                tooltip: Tr.t("note_tool_bullets", Tr.isGerman)
                tapAction: root.bulletListAction
            }
            NoteToolbarButton {
                objectName: "noteToolNumbered"
                icon: "\ue1d1"
                tooltip: Tr.t("note_tool_numbered", Tr.isGerman)
                tapAction: root.numberedListAction
            }
            NoteToolbarButton {
                objectName: "noteToolChecklist"
                icon: "\ue1d0"
                color: root.noteColor
                tooltip: Tr.t("note_tool_checklist", Tr.isGerman)
                tapAction: root.checklistAction
            }
            NoteToolbarDivider { anchors.verticalCenter: parent.verticalCenter }
            NoteToolbarButton {
                objectName: "noteToolLink"
                icon: "\ue102"
                tooltip: Tr.t("note_link_insert_title", Tr.isGerman)
                tapAction: root.linkAction
            }
            Item {
                objectName: "noteToolImageSlot"
                visible: root.imageAction !== null
                width: imageButton.implicitWidth
                height: imageButton.implicitHeight

                NoteToolbarButton {
                    id: imageButton
                    objectName: "noteToolImage"
                    visible: !root.imageUploading
                    icon: "\ue1f7"
                    tooltip: Tr.t("note_image_upload", Tr.isGerman)
                    tapAction: root.imageAction
                }
                BusyIndicator {
                    objectName: "noteImageSpinner"
                    anchors.centerIn: parent
                    visible: root.imageUploading
                    running: root.imageUploading
                    width: 16
                    height: 16
                    padding: 0
                    // A ring in the note colour with a dot that runs round it.
                    contentItem: Item {
                        implicitWidth: 16
                        implicitHeight: 16
                        Rectangle {
                            anchors.fill: parent
                            radius: 8
                            color: "transparent"
                            border.width: 2
                            border.color: Theme.alpha(root.noteColor, 0.25)
                        }
                        Item {
                            anchors.fill: parent
                            RotationAnimator on rotation {
                                from: 0
                                to: 360
                                duration: 900
                                loops: Animation.Infinite
                                running: root.imageUploading
                            }
                            Rectangle {
                                x: 5
                                y: 0
                                width: 6
                                height: 2
                                radius: 1
                                color: root.noteColor
                            }
                        }
                    }
                }
            }
            NoteToolbarDivider {
                anchors.verticalCenter: parent.verticalCenter
                visible: root.toggleWidthAction !== null
            }
            NoteToolbarButton {
                objectName: "noteToolWidth"
                visible: root.toggleWidthAction !== null
                icon: root.widthIcon
                color: root.widthIconColor
                tooltip: root.widthTooltip
                tapAction: root.toggleWidthAction
            }
        }
    }
}
