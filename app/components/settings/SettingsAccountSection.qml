import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kirt

// The account page: the profile picture, the name and address with saving and signing out,
// the password, two-factor sign-in, the export and import cards, and the deletion of the
// account. A guest never sees it: the frame shows the guest card in its place.
ColumnLayout {
    id: root

    spacing: 16

    SettingsAccountModel { id: account }

    // A password field with its eye button; the text lives in the model.
    component PasswordField: UiTextInput {
        id: field

        property bool shown: false
        property var toggleAction: null

        hint: "••••••••"
        echoMode: field.shown ? TextInput.Normal : TextInput.Password
        passwordCharacter: "•"
        rightPadding: 44

        UiGhostIconButton {
            objectName: "eyeButton"
            anchors.right: parent.right
            anchors.rightMargin: 2
            anchors.verticalCenter: parent.verticalCenter
            icon: field.shown ? "\ue0bb" : "\ue0ba" // eye-off, eye
            color: Theme.textMuted
            pressAction: () => { if (field.toggleAction) field.toggleAction(); }
        }
    }

    component FieldLabel: Text {
        Layout.fillWidth: true
        font: Theme.styled(Theme.labelMedium, { weight: 600 })
        color: Theme.textPrimary
    }

    // 1. The picture.
    SettingsCardFrame {
        objectName: "profileCard"
        Layout.fillWidth: true
        icon: "\ue19f" // user
        title: Tr.t("settings_account_user_profile_avatar", Tr.isGerman)

        RowLayout {
            Layout.fillWidth: true
            spacing: 20

            Item {
                id: picture
                objectName: "avatarPicture"
                Layout.preferredWidth: 70
                Layout.preferredHeight: 70
                Layout.alignment: Qt.AlignTop

                Rectangle {
                    id: circle
                    anchors.fill: parent
                    radius: 35
                    color: Theme.primary
                }
                Text {
                    objectName: "avatarInitial"
                    anchors.centerIn: parent
                    visible: avatarImage.status !== Image.Ready
                    text: account.initial
                    font: Theme.styled(Theme.headlineSmall, { weight: 700 })
                    color: Theme.onPrimaryButton
                }
                Image {
                    id: avatarImage
                    anchors.fill: parent
                    source: account.avatarUrl
                    fillMode: Image.PreserveAspectCrop
                    visible: false
                    asynchronous: true
                }
                // Cut to the circle by a mask where the renderer draws effects, painted into it
                // where it draws none.
                Loader {
                    objectName: "avatarShown"
                    anchors.fill: parent
                    active: avatarImage.status === Image.Ready
                    sourceComponent: Theme.effects ? maskedPicture : paintedPicture
                }
                Component {
                    id: maskedPicture
                    HomeUserAvatarMask {
                        source: avatarImage
                        maskSource: circle
                    }
                }
                Component {
                    id: paintedPicture
                    HomeUserAvatarCircle {
                        pictureSize: avatarImage.sourceSize
                        source: avatarImage.source
                    }
                }
                Rectangle {
                    objectName: "avatarBusy"
                    anchors.fill: parent
                    radius: 35
                    visible: account.uploadingAvatar
                    color: Qt.rgba(0, 0, 0, 0.5)
                    AuthSpinner {
                        anchors.centerIn: parent
                        size: 22
                        color: "white"
                    }
                }
                Rectangle {
                    objectName: "avatarBadge"
                    visible: !account.uploadingAvatar
                    x: parent.width - width + 2
                    y: parent.height - height + 2
                    width: 24
                    height: 24
                    radius: 12
                    color: Theme.card
                    border.width: 1
                    border.color: Theme.divider
                    UiIcon {
                        anchors.centerIn: parent
                        glyph: "\ue064" // camera
                        size: 13
                        color: Theme.textPrimary
                    }
                }
                TapHandler {
                    enabled: !account.uploadingAvatar
                    onTapped: account.pickAndUploadAvatar()
                }
                HoverHandler {
                    enabled: !account.uploadingAvatar
                    cursorShape: Qt.PointingHandCursor
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4

                Text {
                    objectName: "profileName"
                    Layout.fillWidth: true
                    text: account.displayName
                    elide: Text.ElideRight
                    font: Theme.styled(Theme.titleMedium, { weight: 600 })
                    color: Theme.textPrimary
                }
                Text {
                    objectName: "profileEmail"
                    Layout.fillWidth: true
                    text: account.emailLabel
                    elide: Text.ElideRight
                    font: Theme.bodyMedium
                    color: Theme.textMuted
                }
                Flow {
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    spacing: 8

                    UiFilledButton {
                        objectName: "uploadAvatar"
                        label: account.uploadLabel
                        leadingIcon: "\ue19e" // upload
                        spinning: account.uploadingAvatar
                        enabled: !account.uploadingAvatar
                        tapAction: () => account.pickAndUploadAvatar()
                    }
                    UiOutlinedButton {
                        objectName: "removeAvatar"
                        visible: account.hasAvatar
                        label: Tr.t("settings_account_remove_image", Tr.isGerman)
                        leadingIcon: "\ue18e" // trash-2
                        color: Theme.danger
                        enabled: !account.uploadingAvatar
                        tapAction: () => account.removeAvatar()
                    }
                }
            }
        }
    }

    // 2. Name and address, saving and signing out.
    SettingsCardFrame {
        objectName: "detailsCard"
        Layout.fillWidth: true
        icon: "\ue10f" // mail
        title: Tr.t("settings_account_edit_account_details", Tr.isGerman)

        SettingsSignInMethodRow {
            objectName: "signInMethodRow"
            Layout.fillWidth: true
        }
        FieldLabel {
            text: Tr.t("settings_account_full_name", Tr.isGerman)
        }
        UiTextInput {
            objectName: "nameField"
            Layout.fillWidth: true
            Layout.topMargin: -6
            hint: Tr.t("settings_account_e_g_alex_smith", Tr.isGerman)
            text: account.name
            onTextEdited: account.name = text
        }
        FieldLabel {
            text: Tr.t("field_email", Tr.isGerman)
        }
        UiTextInput {
            objectName: "emailField"
            Layout.fillWidth: true
            Layout.topMargin: -6
            hint: "name@example.com"
            enabled: account.hasPassword
            opacity: account.hasPassword ? 1 : 0.6
            text: account.email
            onTextEdited: account.email = text
        }
        Text {
            objectName: "emailLocked"
            Layout.fillWidth: true
            Layout.topMargin: -6
            visible: !account.hasPassword
            text: Tr.t("settings_account_email_locked", Tr.isGerman)
            wrapMode: Text.Wrap
            font: Theme.bodySmall
            color: Theme.textMuted
        }
        SettingsResultLine {
            objectName: "accountMessage"
            Layout.fillWidth: true
            message: account.accountMessage
            isError: account.accountMessageIsError
            tone: account.accountMessageColor
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            UiFilledButton {
                objectName: "saveAccount"
                label: account.saveLabel
                spinning: account.savingAccount
                enabled: !account.savingAccount
                tapAction: () => account.saveAccountChanges()
            }
            Item { Layout.fillWidth: true }
            UiOutlinedButton {
                objectName: "signOut"
                label: Tr.t("home_user_menu_sign_out", Tr.isGerman)
                leadingIcon: "\ue10e" // log-out
                color: Theme.textPrimary
                tapAction: () => account.signOut()
            }
        }
    }

    // 3. The password.
    SettingsCardFrame {
        objectName: "passwordCard"
        Layout.fillWidth: true
        icon: "\ue10b" // lock
        title: Tr.t("settings_account_security_password", Tr.isGerman)

        Text {
            objectName: "passwordHint"
            Layout.fillWidth: true
            text: account.passwordHint
            wrapMode: Text.Wrap
            font: Theme.bodySmall
            color: Theme.textMuted
        }
        FieldLabel {
            text: Tr.t("settings_account_new_password", Tr.isGerman)
        }
        PasswordField {
            objectName: "newPasswordField"
            Layout.fillWidth: true
            Layout.topMargin: -6
            shown: account.showNewPassword
            toggleAction: () => account.showNewPassword = !account.showNewPassword
            text: account.newPassword
            onTextEdited: account.newPassword = text
        }
        FieldLabel {
            text: Tr.t("settings_account_confirm_new_password", Tr.isGerman)
        }
        PasswordField {
            objectName: "confirmPasswordField"
            Layout.fillWidth: true
            Layout.topMargin: -6
            shown: account.showConfirmPassword
            toggleAction: () => account.showConfirmPassword = !account.showConfirmPassword
            text: account.confirmPassword
            onTextEdited: account.confirmPassword = text
            submitAction: () => account.updatePassword()
        }
        SettingsResultLine {
            objectName: "passwordMessage"
            Layout.fillWidth: true
            message: account.passwordMessage
            isError: account.passwordMessageIsError
            tone: account.passwordMessageColor
        }
        Flow {
            Layout.fillWidth: true
            spacing: 8

            UiFilledButton {
                objectName: "updatePassword"
                label: account.passwordLabel
                spinning: account.updatingPassword
                enabled: !account.updatingPassword
                tapAction: () => account.updatePassword()
            }
            UiOutlinedButton {
                objectName: "sendReset"
                label: account.resetLabel
                leadingIcon: "\ue10f" // mail
                spinning: account.sendingReset
                enabled: !account.sendingReset
                tapAction: () => account.sendPasswordResetEmail()
            }
        }
    }

    // 4. Two-factor sign-in.
    SettingsTwoFactorCard {
        objectName: "twoFactorCard"
        Layout.fillWidth: true
    }

    // 5. Export and import.
    SettingsExportCard {
        objectName: "exportCard"
        Layout.fillWidth: true
    }
    SettingsImportCard {
        objectName: "importCard"
        Layout.fillWidth: true
    }

    // 6. Deleting the account.
    Rectangle {
        objectName: "deleteCard"
        Layout.fillWidth: true
        implicitHeight: deleteColumn.implicitHeight + 32
        radius: Theme.radiusCard
        color: Theme.alpha(Theme.danger, 0.06)
        border.width: 1
        border.color: Theme.alpha(Theme.danger, 0.4)

        ColumnLayout {
            id: deleteColumn
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 10

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                UiIcon {
                    glyph: "\ue193" // triangle-alert
                    size: 18
                    color: Theme.danger
                }
                Text {
                    Layout.fillWidth: true
                    text: Tr.t("settings_account_delete_account_permanently", Tr.isGerman)
                    wrapMode: Text.Wrap
                    font: Theme.styled(Theme.titleSmall, { weight: 600 })
                    color: Theme.danger
                }
            }
            Text {
                Layout.fillWidth: true
                text: Tr.t("settings_account_permanently_wipes_account_all", Tr.isGerman)
                wrapMode: Text.Wrap
                font: Theme.bodyMedium
                color: Theme.textSecondary
            }
            UiFilledButton {
                objectName: "deleteAccount"
                label: Tr.t("settings_account_delete_account_permanently", Tr.isGerman)
                leadingIcon: "\ue18e" // trash-2
                fillColor: Theme.danger
                textColor: "white"
                tapAction: () => account.openDeleteDialog()
            }
        }
    }

    // Takes no room in the column: the question opens over the whole window.
    Loader {
        objectName: "deleteAccountDialog"
        Layout.preferredHeight: 0
        Layout.topMargin: -root.spacing
        active: account.deleteDialogOpen
        sourceComponent: SettingsDeleteAccountDialog {
            model: account
        }
    }
}
