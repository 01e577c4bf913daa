import QtQuick
import QtQuick.Controls.Basic
import Kirt

// An announcement of the operators: its picture, title and formatted body, and either "Got it"
// or "Close" beside the button that opens its link (the dialog stays open for that).
UiCenteredDialog {
    id: root

    // The announcement as its row (see AnnouncementDialogModel).
    property var announcement: ({})
    readonly property AnnouncementDialogModel notice: AnnouncementDialogModel {
        objectName: "announcementModel"
        announcement: root.announcement
    }

    function openWith(row) {
        root.announcement = row;
        root.shown = true;
    }

    wantedWidth: 500
    onDismissed: root.shown = false

    Item {
        id: body
        implicitHeight: column.implicitHeight

        Column {
            id: column
            width: body.width

            // A picture that cannot be loaded takes no room.
            Image {
                id: picture
                objectName: "announcementImage"
                width: parent.width
                height: status === Image.Ready && sourceSize.width > 0
                        ? Math.min(240, Math.round(width * sourceSize.height / sourceSize.width)) : 0
                visible: status === Image.Ready
                source: root.notice.imageUrl
                asynchronous: true
                fillMode: Image.PreserveAspectCrop
                clip: true
            }

            Flickable {
                id: texts
                objectName: "announcementTexts"
                width: parent.width
                // The card keeps to 86 % of the window; the texts scroll inside what is left.
                height: Math.min(textColumn.implicitHeight + 40,
                                 Math.max(80, root.height * 0.86 - picture.height - buttons.height - 24))
                contentHeight: textColumn.implicitHeight + 40
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                ScrollBar.vertical: ScrollBar {}

                Column {
                    id: textColumn
                    x: 24
                    y: 24
                    width: texts.width - 48
                    spacing: 10

                    Text {
                        objectName: "announcementTitle"
                        width: parent.width
                        text: root.notice.title
                        wrapMode: Text.Wrap
                        font: Theme.titleLarge
                        color: Theme.textPrimary
                    }
                    UiFormattedText {
                        objectName: "announcementBody"
                        width: parent.width
                        visible: root.notice.body.length > 0
                        text: root.notice.body
                        baseSize: 14
                    }
                }
            }

            Item {
                id: buttons
                width: parent.width
                height: buttonRow.implicitHeight + 24

                Row {
                    id: buttonRow
                    anchors.right: parent.right
                    anchors.rightMargin: 24
                    spacing: 8

                    DialogTextButton {
                        objectName: "announcementClose"
                        visible: root.notice.hasLink
                        label: Tr.t("announcement_close", Tr.isGerman)
                        textColor: Theme.textMuted
                        tapAction: () => root.shown = false
                    }
                    UiFilledButton {
                        objectName: "announcementLink"
                        visible: root.notice.hasLink
                        leadingIcon: "\ue0b9" // external-link
                        label: root.notice.linkLabel
                        fillColor: Theme.primaryAccent
                        textColor: "white"
                        tapAction: () => root.notice.openLink()
                    }
                    DialogTextButton {
                        objectName: "announcementGotIt"
                        visible: !root.notice.hasLink
                        label: Tr.t("announcement_got_it", Tr.isGerman)
                        textColor: Theme.primaryAccent
                        tapAction: () => root.shown = false
                    }
                }
            }
        }
    }
}
