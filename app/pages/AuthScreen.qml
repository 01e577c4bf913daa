import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The screen of "/auth": one centred card to sign in, create an account, ask for a reset mail
// or set a new password after a reset link. Everything it decides lives in AuthScreenModel.
UiModalBackdrop {
    id: root

    readonly property alias model: auth

    AuthScreenModel {
        id: auth
        objectName: "authModel"
    }

    // The reason of a Google sign-in that failed elsewhere is read once the screen is up.
    Timer {
        interval: 0
        running: true
        onTriggered: auth.showRouteGoogleError()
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
            objectName: "authCard"
            x: (scroller.width - width) / 2
            y: Math.max(32, (scroller.contentHeight - height) / 2)
            width: Math.min(460, scroller.width - 32)
            height: column.implicitHeight
            radius: Theme.radiusModal
            color: Theme.card
            border.width: 1
            border.color: Theme.divider

            Column {
                id: column
                width: parent.width
                padding: 28
                spacing: 16
                readonly property real inner: width - 2 * padding

                // Header: the word-mark, the task's title and the language chip.
                Item {
                    width: column.inner
                    height: 36
                    KirtLogo {
                        id: logo
                        objectName: "authLogo"
                        size: 36
                    }
                    Text {
                        anchors.left: logo.right
                        anchors.leftMargin: 12
                        anchors.right: chip.left
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        visible: auth.titleKey.length > 0
                        text: auth.titleKey.length > 0 ? Tr.t(auth.titleKey, auth.isGerman) : ""
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font: Theme.titleLarge
                        color: Theme.textPrimary
                    }
                    UiPillButton {
                        id: chip
                        objectName: "languageChip"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        label: auth.languageChip
                        selected: true
                        tapAction: () => auth.toggleLanguage()
                    }
                }

                Text {
                    objectName: "authSubtitle"
                    width: column.inner
                    text: Tr.t(auth.subtitleKey, auth.isGerman)
                    wrapMode: Text.WordWrap
                    font: Theme.bodyLarge
                    color: Theme.textMuted
                }

                // The two tasks of the mode switch.
                Rectangle {
                    visible: auth.showModeSwitch
                    width: column.inner
                    height: 40
                    radius: 10
                    color: Theme.hoverFill
                    Row {
                        anchors.fill: parent
                        anchors.margins: 3
                        AuthModeTab {
                            objectName: "signInTab"
                            width: (column.inner - 6) / 2
                            label: Tr.t("auth_sign", auth.isGerman)
                            selected: auth.isSignIn
                            tapAction: () => auth.setMode("signIn")
                        }
                        AuthModeTab {
                            objectName: "signUpTab"
                            width: (column.inner - 6) / 2
                            label: Tr.t("auth_sign_up", auth.isGerman)
                            selected: auth.isSignUp
                            tapAction: () => auth.setMode("signUp")
                        }
                    }
                }

                AuthMessageBox {
                    objectName: "errorBox"
                    width: column.inner
                    visible: auth.errorText.length > 0
                    message: auth.errorText
                    tone: Theme.danger
                    iconName: "circle_alert"
                }
                AuthMessageBox {
                    objectName: "infoBox"
                    width: column.inner
                    visible: auth.infoText.length > 0
                    message: auth.infoText
                    tone: Theme.success
                    iconName: "circle_check"
                }

                UiHoverSurface {
                    objectName: "resendLink"
                    // The text lines up with the fields; the hover fill reaches past them.
                    leftPadding: 0
                    leftInset: -8
                    visible: auth.showResend
                    enabled: auth.canResend
                    opacity: enabled ? 1 : 0.6
                    height: 32
                    tapAction: () => auth.resendConfirmation()
                    Row {
                        spacing: 8
                        UiIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            size: 16
                            glyph: KirtIcons.tagIcon("mail")
                            color: Theme.primaryAccent
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: Tr.t("auth_confirm_mail_resend", auth.isGerman)
                            font: Theme.titleSmall
                            color: Theme.primaryAccent
                        }
                    }
                }

                GoogleSignInButton {
                    objectName: "googleButton"
                    visible: auth.showGoogle
                    width: column.inner
                    isGerman: auth.isGerman
                    busy: auth.googleBusy
                    pressAction: auth.canSubmit ? () => auth.startGoogleSignIn() : null
                }
                Item {
                    visible: auth.showGoogle
                    width: column.inner
                    height: orText.implicitHeight
                    Rectangle {
                        anchors.left: parent.left
                        anchors.right: orText.left
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        height: 1
                        color: Theme.divider
                    }
                    Text {
                        id: orText
                        anchors.centerIn: parent
                        text: Tr.t("auth_or", auth.isGerman)
                        font: Theme.labelMedium
                        color: Theme.textMuted
                    }
                    Rectangle {
                        anchors.left: orText.right
                        anchors.leftMargin: 12
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        height: 1
                        color: Theme.divider
                    }
                }

                AuthTextField {
                    id: emailField
                    objectName: "emailField"
                    visible: auth.showEmail
                    width: column.inner
                    label: Tr.t("field_email", auth.isGerman)
                    iconName: "mail"
                    placeholder: "name@example.com"
                    text: auth.email
                    onEdited: text => auth.email = text
                    onEntered: root.focusAfter(auth.enterIn("email"))
                }
                AuthTextField {
                    id: passwordField
                    objectName: "passwordField"
                    visible: auth.showPassword
                    width: column.inner
                    label: Tr.t(auth.passwordLabelKey, auth.isGerman)
                    linkText: auth.showForgotLink ? Tr.t("auth_forgot_password", auth.isGerman) : ""
                    iconName: "lock"
                    placeholder: "••••••••"
                    secret: true
                    hidden: auth.hidePassword
                    text: auth.password
                    onEdited: text => auth.password = text
                    onEntered: root.focusAfter(auth.enterIn("password"))
                    onToggleHidden: auth.toggleHidePassword()
                    onLinkActivated: auth.setMode("forgotPassword")
                }
                AuthTextField {
                    id: confirmationField
                    objectName: "confirmationField"
                    visible: auth.showConfirmation
                    width: column.inner
                    label: Tr.t("auth_confirm_password", auth.isGerman)
                    iconName: "lock"
                    placeholder: "••••••••"
                    secret: true
                    hidden: auth.hideConfirmation
                    text: auth.confirmation
                    onEdited: text => auth.confirmation = text
                    onEntered: root.focusAfter(auth.enterIn("confirmation"))
                    onToggleHidden: auth.toggleHideConfirmation()
                }

                AuthUpdateMailsOption {
                    objectName: "updateMailsOption"
                    visible: auth.showUpdateMails
                    width: column.inner
                    checked: auth.updateMails
                    isGerman: auth.isGerman
                    onToggled: value => auth.updateMails = value
                }

                UiFilledButton {
                    id: mainButton
                    objectName: "mainButton"
                    width: column.inner
                    height: 44
                    enabled: auth.canSubmit
                    busy: auth.busy
                    tapAction: () => auth.submit()
                    contentItem: Item {
                        Text {
                            anchors.centerIn: parent
                            visible: !auth.busy
                            text: Tr.t(auth.mainButtonKey, auth.isGerman)
                            font: Theme.titleMedium
                            color: Theme.onPrimaryButton
                        }
                        AuthSpinner {
                            anchors.centerIn: parent
                            visible: auth.busy
                            size: 20
                            color: Theme.onPrimaryButton
                        }
                    }
                }

                UiHoverSurface {
                    objectName: "backLink"
                    // The text lines up with the fields; the hover fill reaches past them.
                    leftPadding: 0
                    leftInset: -8
                    visible: auth.showBackLink
                    height: 32
                    tapAction: () => auth.setMode("signIn")
                    Row {
                        spacing: 6
                        UiIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            size: 16
                            glyph: KirtIcons.tagIcon("arrow_left")
                            color: Theme.textMuted
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: Tr.t("auth_back_sign", auth.isGerman)
                            font: Theme.bodyMedium
                            color: Theme.textMuted
                        }
                    }
                }

                UiHoverSurface {
                    objectName: "demoLink"
                    visible: auth.showDemoLink
                    enabled: auth.canLeaveForDemo
                    anchors.horizontalCenter: parent.horizontalCenter
                    height: 32
                    tapAction: () => auth.openDemo()
                    Text {
                        text: Tr.t("auth_try_without_account", auth.isGerman)
                        font: Theme.titleSmall
                        color: Theme.primaryAccent
                    }
                }

                AuthLegalFooter {
                    objectName: "legalFooter"
                    width: column.inner
                    isDark: Theme.isDarkMode
                }
            }
        }
    }

    // Moves the cursor to the field the card names after Enter.
    function focusAfter(field: string) {
        if (field === "password")
            passwordField.input.forceActiveFocus()
        else if (field === "confirmation")
            confirmationField.input.forceActiveFocus()
    }
}
