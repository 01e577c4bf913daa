import QtQuick
import QtQuick.Controls.Basic
import Kirt

// Turns a guest into an account without losing the board: in e-mail mode it sends a
// confirmation link to the typed address, in password mode (after that link) it sets the
// password. `finished` carries true after a saved password, false from the close and dismiss
// buttons and after a sign-out; a tap outside (where allowed) closes it without an answer. The
// password dialog has no close: it is left by saving a password or by signing out.
AdminDialogFrame {
    id: root

    property bool passwordMode: false
    signal finished(bool result)

    readonly property alias model: account

    frameWidth: 440
    title: Tr.t(account.titleKey, Tr.isGerman)
    error: account.errorText
    closeAction: () => root._finish(false)
    closable: account.closable
    closePolicy: account.closable ? Popup.CloseOnEscape | Popup.CloseOnPressOutside : Popup.NoAutoClose
    leading: UiIcon {
        glyph: account.leadingIcon
        size: 20
        color: Theme.primaryAccent
    }

    function _finish(result) {
        root.close();
        root.finished(result);
    }

    // Held by a property: the frame's default list takes only the content's items.
    property GuestAccountModel _account: GuestAccountModel {
        id: account
        objectName: "guestAccountModel"
        passwordMode: root.passwordMode
        onFinished: result => root._finish(result)
    }

    onAboutToShow: account.reset()
    onOpened: {
        if (account.passwordMode)
            passwordField.input.forceActiveFocus();
        else
            emailField.input.forceActiveFocus();
    }

    Text {
        objectName: "guestAccountDescription"
        width: parent ? parent.width : 0
        text: account.description
        wrapMode: Text.WordWrap
        lineHeight: 1.45
        font: Theme.bodyMedium
        color: Theme.textMuted
    }
    AuthTextField {
        id: emailField
        objectName: "guestEmailField"
        visible: account.showEmailField
        width: parent ? parent.width : 0
        label: Tr.t("guest_account_email_label", Tr.isGerman)
        iconName: "mail"
        placeholder: "name@example.com"
        text: account.email
        input.inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
        onEdited: text => account.email = text
        onEntered: account.enter()
    }
    AuthTextField {
        id: passwordField
        objectName: "guestPasswordField"
        visible: account.passwordMode
        width: parent ? parent.width : 0
        label: Tr.t("auth_password", Tr.isGerman)
        iconName: "lock"
        placeholder: "••••••••"
        secret: true
        hidden: account.hidePassword
        text: account.password
        input.inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
        onEdited: text => account.password = text
        onEntered: account.enter()
        onToggleHidden: account.toggleHidePassword()
    }

    actions: [
        DialogTextButton {
            objectName: "guestAccountSignOut"
            visible: !account.closable
            enabled: !account.busy
            label: Tr.t("home_user_menu_sign_out", Tr.isGerman)
            tapAction: () => account.signOut()
        },
        UiFilledButton {
            objectName: "guestAccountMain"
            horizontalPadding: 18
            enabled: !account.busy
            busy: account.busy
            tapAction: () => account.submit()
            contentItem: Item {
                implicitWidth: Math.max(label.implicitWidth, spinner.implicitWidth)
                implicitHeight: Math.max(label.implicitHeight, spinner.implicitHeight)
                Text {
                    id: label
                    anchors.centerIn: parent
                    visible: !account.busy
                    text: Tr.t(account.mainButtonKey, Tr.isGerman)
                    font: Theme.styled(Theme.labelMedium, { weight: 600 })
                    color: Theme.onPrimaryButton
                }
                AuthSpinner {
                    id: spinner
                    objectName: "guestAccountSpinner"
                    anchors.centerIn: parent
                    visible: account.busy
                    size: 16
                    color: Theme.onPrimaryButton
                }
            }
        }
    ]
}
