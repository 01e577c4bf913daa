import QtQuick
import QtQuick.Controls.Basic
import Kirt

// Creates an account: an address and a password of at least 8 characters. `result` is true
// once the account exists; Cancel, the close button and Escape leave it false, also while the
// request runs.
AdminDialogFrame {
    id: root

    property AdminDashboardModel dashboard: null
    property bool result: false
    readonly property alias model: create

    frameWidth: 440
    title: Tr.t("admin_create_user_title", Tr.isGerman)
    error: create.error
    closeAction: () => create.cancel()
    onClosed: create.markClosed()
    onOpened: emailField.input.forceActiveFocus()

    // Held by a property: the frame's default list takes only the content's items.
    property AdminCreateUserModel _create: AdminCreateUserModel {
        id: create
        objectName: "createUserModel"
        dashboard: root.dashboard
        onFinished: (result) => { root.result = result; root.close(); }
    }

    AuthTextField {
        id: emailField
        objectName: "createEmail"
        width: parent ? parent.width : 0
        label: Tr.t("admin_user_email", Tr.isGerman)
        iconName: "mail"
        placeholder: "name@example.com"
        text: create.email
        input.inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
        onEdited: (text) => create.email = text
        onEntered: passwordField.input.forceActiveFocus()
    }
    AuthTextField {
        id: passwordField
        objectName: "createPassword"
        width: parent ? parent.width : 0
        label: Tr.t("admin_create_user_password", Tr.isGerman)
        iconName: "lock"
        placeholder: "••••••••"
        secret: true
        hidden: create.obscurePassword
        text: create.password
        input.inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
        onEdited: (text) => create.password = text
        onEntered: create.submit()
        onToggleHidden: create.toggleObscurePassword()
    }

    actions: [
        UiTextButton {
            objectName: "cancel"
            enabled: !create.busy
            label: Tr.t("cancel", Tr.isGerman)
            color: Theme.textMuted
            tapAction: () => create.cancel()
        },
        UiFilledButton {
            objectName: "confirm"
            enabled: !create.busy
            busy: create.busy
            spinning: create.busy
            fillColor: Theme.primaryAccent
            label: create.busy ? "" : Tr.t("admin_add_user", Tr.isGerman)
            tapAction: () => create.submit()
        }
    ]
}
