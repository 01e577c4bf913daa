import QtQuick
import Kirt

// The fields of the mail account window: the service's setup notes, name and address, server
// and port, user and password, the badge colour and the status lines of the test and the save.
// The password stays in its field; the window hands it to each test and save.
Column {
    id: root

    property EmailAccountFormModel form: EmailAccountFormModel {}

    function password() {
        return passwordField.input.text;
    }

    spacing: 14

    AccountHintBox {
        objectName: "mailHint"
        visible: root.form.hintShown
        width: root.width
        title: root.form.hintTitle
        body: root.form.hintBody
        accent: root.form.hintColor
        fill: root.form.hintFill
        outline: root.form.hintBorder
    }

    Row {
        width: root.width
        spacing: 12
        AccountFormField {
            objectName: "mailNameField"
            width: (root.width - 12) / 2
            label: Tr.t("email_account_account_name", Tr.isGerman)
            hint: Tr.t("email_account_e_g_work_mail", Tr.isGerman)
            text: root.form.name
            editAction: text => root.form.name = text
        }
        AccountFormField {
            objectName: "mailAddressField"
            width: (root.width - 12) / 2
            label: Tr.t("email_account_email_address", Tr.isGerman)
            hint: Tr.t("email_account_example_address", Tr.isGerman)
            inputHints: Qt.ImhEmailCharactersOnly
            text: root.form.emailAddress
            editAction: text => root.form.emailAddress = text
        }
    }

    Row {
        width: root.width
        spacing: 12
        AccountFormField {
            objectName: "mailHostField"
            width: (root.width - 12) * 3 / 4
            label: Tr.t("email_account_imap_server_host", Tr.isGerman)
            hint: Tr.t("email_account_example_host", Tr.isGerman)
            text: root.form.host
            editAction: text => root.form.host = text
        }
        AccountFormField {
            objectName: "mailPortField"
            width: (root.width - 12) / 4
            label: Tr.t("field_port", Tr.isGerman)
            hint: "993"
            inputHints: Qt.ImhDigitsOnly
            text: root.form.portText
            editAction: text => root.form.portText = text
        }
    }

    Text {
        objectName: "port143Note"
        visible: root.form.port143Note
        width: root.width
        text: Tr.t("email_port_143_hint", Tr.isGerman)
        wrapMode: Text.Wrap
        font: Theme.bodySmall
        color: Theme.textMuted
    }

    Row {
        width: root.width
        spacing: 12
        AccountFormField {
            objectName: "mailUserField"
            width: (root.width - 12) / 2
            label: Tr.t("email_account_username", Tr.isGerman)
            hint: Tr.t("email_account_example_address", Tr.isGerman)
            text: root.form.username
            editAction: text => root.form.username = text
        }
        AccountFormField {
            id: passwordField
            objectName: "mailPasswordField"
            width: (root.width - 12) / 2
            label: root.form.passwordLabel
            hint: "••••••••"
            secret: true
            hidden: root.form.obscurePassword
            toggleLabel: root.form.passwordToggleLabel
            toggleHiddenAction: () => root.form.toggleObscurePassword()
        }
    }

    Column {
        width: root.width
        spacing: 8
        Text {
            text: Tr.t("email_account_account_badge_color", Tr.isGerman)
            font: Theme.styled(Theme.labelMedium, { weight: 600 })
            color: Theme.textPrimary
        }
        UiColorSwatchPicker {
            objectName: "mailSwatches"
            width: parent.width
            diameter: 26
            selected: root.form.color
            colors: root.form.palette
            chooseAction: hex => root.form.chooseColor(hex)
        }
    }

    EmailAccountStatusBox {
        objectName: "mailTestStatus"
        visible: root.form.testShown
        width: root.width
        kind: root.form.testKind
        message: root.form.testText
    }
    EmailAccountStatusBox {
        objectName: "mailSaveStatus"
        visible: root.form.saveStatusShown
        width: root.width
        kind: root.form.saveStatusKind
        message: root.form.saveStatusText
    }
}
