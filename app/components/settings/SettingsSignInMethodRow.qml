import QtQuick
import QtQuick.Layouts
import Kirt

// How the account signs in, under the account details' heading: shown only for an account that
// signs in with Google, with a muted second line while it has no password.
RowLayout {
    id: root

    SettingsSignInMethodModel { id: method }

    visible: method.shown
    spacing: 10

    // The Google letter in Google's blue.
    Text {
        objectName: "googleMark"
        Layout.preferredWidth: 18
        Layout.alignment: Qt.AlignTop
        horizontalAlignment: Text.AlignHCenter
        text: "G"
        font: Theme.styled(Theme.titleMedium, { weight: 700 })
        color: "#4285F4"
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 2

        Text {
            objectName: "signInWithGoogle"
            Layout.fillWidth: true
            text: Tr.t("settings_account_signed_in_with_google", Tr.isGerman)
            wrapMode: Text.Wrap
            font: Theme.bodyMedium
            color: Theme.textPrimary
        }
        Text {
            objectName: "noPasswordYet"
            Layout.fillWidth: true
            visible: method.noPasswordShown
            text: Tr.t("settings_account_no_password_yet", Tr.isGerman)
            wrapMode: Text.Wrap
            font: Theme.bodySmall
            color: Theme.textMuted
        }
    }
}
