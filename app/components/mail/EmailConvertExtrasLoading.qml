import QtQuick
import Kirt

// The line shown while the mail's links and attachments are being looked for.
Row {
    spacing: 8
    height: 20

    AuthSpinner {
        anchors.verticalCenter: parent.verticalCenter
        size: 12
        color: Theme.textMuted
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: Tr.t("email_convert_extras_loading", Tr.isGerman)
        font: Theme.bodySmall
        color: Theme.textMuted
    }
}
