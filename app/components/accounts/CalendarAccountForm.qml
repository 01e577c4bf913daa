import QtQuick
import Kirt

// The fields of the CalDAV account window: iCloud's setup notes, name, server address, user and
// password, the note on encrypted storage, the badge colour and the test's status line. The
// password stays in its field; the window hands it to each test and save.
Column {
    id: root

    property CalendarAccountFormModel form: CalendarAccountFormModel {}

    function password() {
        return passwordField.input.text;
    }

    spacing: 14

    AccountHintBox {
        objectName: "icloudHint"
        visible: root.form.icloudHint
        width: root.width
        title: Tr.t("calendar_account_apple_icloud_instructions", Tr.isGerman)
        body: root.form.icloudHintBody
        accent: Theme.primary
        fill: root.form.hintFill
        outline: root.form.hintBorder
    }

    AccountFormField {
        objectName: "calendarNameField"
        width: root.width
        label: Tr.t("calendar_account_calendar_name", Tr.isGerman)
        hint: Tr.t("calendar_account_e_g_work_calendar", Tr.isGerman)
        text: root.form.name
        editAction: text => root.form.name = text
    }

    AccountFormField {
        objectName: "calendarServerField"
        width: root.width
        label: Tr.t("calendar_account_server_url_caldav", Tr.isGerman)
        hint: Tr.t("calendar_account_example_server", Tr.isGerman)
        inputHints: Qt.ImhUrlCharactersOnly
        text: root.form.serverUrl
        editAction: text => root.form.serverUrl = text
    }

    Row {
        width: root.width
        spacing: 12
        AccountFormField {
            objectName: "calendarUserField"
            width: (root.width - 12) / 2
            label: Tr.t("calendar_account_username_email", Tr.isGerman)
            hint: Tr.t("calendar_account_example_username", Tr.isGerman)
            text: root.form.username
            editAction: text => root.form.username = text
        }
        AccountFormField {
            id: passwordField
            objectName: "calendarPasswordField"
            width: (root.width - 12) / 2
            label: root.form.passwordLabel
            hint: "••••••••"
            secret: true
            hidden: root.form.obscurePassword
            toggleLabel: root.form.passwordToggleLabel
            toggleHiddenAction: () => root.form.toggleObscurePassword()
        }
    }

    Row {
        width: root.width
        spacing: 8
        UiIcon {
            glyph: "\ue1ff" // shield-check
            size: 14
            color: AppState.successColor
        }
        Text {
            width: parent.width - 22
            text: Tr.t("calendar_account_credentials_encrypted_safely_aes", Tr.isGerman)
            wrapMode: Text.Wrap
            font: Theme.bodySmall
            color: AppState.successColor
        }
    }

    Column {
        width: root.width
        spacing: 8
        Text {
            text: Tr.t("calendar_account_calendar_badge_color", Tr.isGerman)
            font: Theme.styled(Theme.labelMedium, { weight: 600 })
            color: Theme.textPrimary
        }
        UiColorSwatchPicker {
            objectName: "calendarSwatches"
            width: parent.width
            diameter: 26
            selected: root.form.color
            chooseAction: hex => root.form.chooseColor(hex)
        }
    }

    EmailAccountStatusBox {
        objectName: "calendarTestStatus"
        visible: root.form.testShown
        width: root.width
        kind: root.form.testKind
        message: root.form.testText
    }
}
