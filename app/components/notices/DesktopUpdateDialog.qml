import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The notice of a newer desktop version. The optional one closes with "Later", Escape or a tap
// beside it; the required one offers only the download and stays.
UiCenteredDialog {
    id: root

    property bool required: false
    property string current
    property string latest
    property string minimum
    property string downloadUrl
    readonly property DesktopUpdateDialogModel update: DesktopUpdateDialogModel {
        objectName: "desktopUpdateModel"
        required: root.required
        current: root.current
        latest: root.latest
        minimum: root.minimum
        downloadUrl: root.downloadUrl
    }

    // The notice closed; the home page shows a required one again.
    signal finished()

    function openWith(isRequired, current, latest, minimum, downloadUrl) {
        root.required = isRequired;
        root.current = current;
        root.latest = latest;
        root.minimum = minimum;
        root.downloadUrl = downloadUrl;
        root.shown = true;
    }

    wantedWidth: 428
    closePolicy: root.required ? Popup.NoAutoClose : Popup.CloseOnEscape
    onDismissed: {
        if (root.required)
            return;
        root.shown = false;
        root.finished();
    }

    Item {
        implicitHeight: content.implicitHeight + 48

        Column {
            id: content
            x: 24
            y: 24
            width: parent.width - 48
            spacing: 12

            Text {
                objectName: "desktopUpdateTitle"
                width: parent.width
                text: root.update.title
                wrapMode: Text.Wrap
                font: Theme.titleLarge
                color: Theme.textPrimary
            }
            Text {
                objectName: "desktopUpdateBody"
                width: Math.min(380, parent.width)
                text: root.update.body
                wrapMode: Text.Wrap
                lineHeight: 1.4
                font: Theme.bodyMedium
                color: Theme.textMuted
            }
            Row {
                anchors.right: parent.right
                spacing: 8

                DialogTextButton {
                    objectName: "desktopUpdateLater"
                    visible: !root.required
                    label: Tr.t("desktop_update_later", Tr.isGerman)
                    textColor: Theme.textMuted
                    tapAction: () => {
                        root.shown = false;
                        root.finished();
                    }
                }
                UiFilledButton {
                    objectName: "desktopUpdateDownload"
                    leadingIcon: "\ue0b2" // download
                    label: Tr.t("desktop_update_download", Tr.isGerman)
                    fillColor: Theme.primaryAccent
                    textColor: "white"
                    tapAction: () => root.update.download()
                }
            }
        }
    }
}
