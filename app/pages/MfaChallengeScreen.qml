import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The screen of "/mfa": the code from the authenticator app that a protected account still owes
// after its password. The code goes out as soon as it has six digits; the user may sign out
// instead.
Rectangle {
    id: root

    property AppRouter router: null
    readonly property alias model: challenge

    color: Theme.page

    MfaChallengeModel {
        id: challenge
        objectName: "mfaModel"
        router: root.router
        // A refused code: the field empties and waits for the next one.
        onCodeRefused: {
            codeField.clear();
            codeField.forceActiveFocus();
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, card.height + 64)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Rectangle {
            id: card
            objectName: "mfaCard"
            x: (scroller.width - width) / 2
            y: Math.max(32, (scroller.contentHeight - height) / 2)
            width: Math.min(400, scroller.width - 32)
            height: column.implicitHeight
            radius: Theme.radiusModal
            color: Theme.card
            border.width: 1
            border.color: Theme.divider

            Column {
                id: column
                width: parent.width
                padding: 28
                spacing: 14
                readonly property real inner: width - 2 * padding

                KirtMark {
                    anchors.horizontalCenter: parent.horizontalCenter
                    size: 40
                }
                Text {
                    objectName: "mfaTitle"
                    width: column.inner
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: Tr.t("mfa_challenge_title", Tr.isGerman)
                    font: Theme.titleLarge
                    color: Theme.textPrimary
                }
                Text {
                    width: column.inner
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    lineHeight: 1.3
                    text: Tr.t("mfa_challenge_body", Tr.isGerman)
                    font: Theme.bodyMedium
                    color: Theme.textMuted
                }
                Text {
                    objectName: "mfaRecoveryNote"
                    width: column.inner
                    visible: challenge.recovery
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    lineHeight: 1.3
                    text: Tr.t("mfa_challenge_recovery_note", Tr.isGerman)
                    font: Theme.bodyMedium
                    color: Theme.textMuted
                }
                MfaCodeField {
                    id: codeField
                    objectName: "mfaCodeField"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 220
                    enabled: !challenge.busy
                    takesFocus: true
                    enterAction: () => challenge.submit()
                    changeAction: () => { challenge.code = codeField.text; }
                }
                Text {
                    objectName: "mfaError"
                    width: column.inner
                    visible: challenge.errorText.length > 0
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: challenge.errorText
                    font: Theme.bodyMedium
                    color: Theme.danger
                }
                Flow {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(column.inner, signOutButton.implicitWidth + submitButton.implicitWidth + spacing)
                    spacing: 8

                    DialogTextButton {
                        id: signOutButton
                        objectName: "mfaSignOut"
                        enabled: !challenge.busy
                        label: Tr.t("home_user_menu_sign_out", Tr.isGerman)
                        textColor: Theme.textPrimary
                        tapAction: () => challenge.signOut()
                    }
                    UiFilledButton {
                        id: submitButton
                        objectName: "mfaSubmit"
                        enabled: challenge.canSubmit
                        spinning: challenge.busy
                        busy: challenge.busy
                        label: Tr.t("mfa_challenge_submit", Tr.isGerman)
                        tapAction: () => challenge.submit()
                    }
                }
                Text {
                    objectName: "mfaLost"
                    width: column.inner
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: Tr.t("mfa_challenge_lost", Tr.isGerman, { email: challenge.supportEmail })
                    font: Theme.bodySmall
                    color: Theme.textMuted
                }
            }
        }
    }
}
