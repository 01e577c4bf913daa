import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The screen of "/oauth-consent": an outside assistant asks for access to the account. One card
// says who asks, where the access goes and what it allows, and takes the answer; a guest, an
// invalid request or a failed load only leads back to the board.
Rectangle {
    id: root

    property AppRouter router: null
    readonly property alias model: consent

    color: Theme.page

    OAuthConsentModel {
        id: consent
        objectName: "consentModel"
        router: root.router
    }

    Timer {
        interval: 0
        running: true
        onTriggered: consent.start()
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
            objectName: "consentCard"
            x: (scroller.width - width) / 2
            y: Math.max(32, (scroller.contentHeight - height) / 2)
            width: Math.min(440, scroller.width - 32)
            height: column.implicitHeight
            radius: Theme.radiusModal
            color: Theme.card
            border.width: 1
            border.color: Theme.divider

            Column {
                id: column
                width: parent.width
                padding: 28
                spacing: 12
                readonly property real inner: width - 2 * padding

                KirtMark {
                    anchors.horizontalCenter: parent.horizontalCenter
                    size: 40
                }
                AuthSpinner {
                    objectName: "consentSpinner"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: consent.waiting
                    size: 24
                    color: Theme.primaryAccent
                }
                Column {
                    objectName: "consentRequest"
                    width: column.inner
                    visible: consent.requestShown
                    spacing: 12

                    Text {
                        objectName: "consentTitle"
                        width: parent.width
                        wrapMode: Text.WordWrap
                        text: consent.title
                        font: Theme.titleLarge
                        color: Theme.textPrimary
                    }
                    Text {
                        objectName: "consentAccount"
                        width: parent.width
                        visible: consent.accountLine.length > 0
                        wrapMode: Text.WordWrap
                        text: consent.accountLine
                        font: Theme.bodyMedium
                        color: Theme.textMuted
                    }
                    OAuthConsentDestination {
                        objectName: "consentDestination"
                        width: parent.width
                        label: consent.destinationLabel
                        trust: consent.destinationTrust
                    }
                    Text {
                        width: parent.width
                        wrapMode: Text.WordWrap
                        text: Tr.t("oauth_consent_reads", Tr.isGerman)
                        font: Theme.bodyMedium
                        color: Theme.textPrimary
                    }
                    UiCheckRow {
                        objectName: "consentCanWrite"
                        width: parent.width
                        boxName: "consentCanWriteBox"
                        titleName: "consentCanWriteTitle"
                        enabled: !consent.busy
                        checked: consent.canWrite
                        title: Tr.t("oauth_consent_can_write", Tr.isGerman)
                        hint: Tr.t("oauth_consent_can_write_hint", Tr.isGerman)
                        onToggled: value => consent.canWrite = value
                    }
                    Text {
                        width: parent.width
                        wrapMode: Text.WordWrap
                        text: Tr.t("oauth_consent_revoke_note", Tr.isGerman)
                        font: Theme.bodySmall
                        color: Theme.textMuted
                    }
                }
                Row {
                    objectName: "consentError"
                    width: column.inner
                    visible: consent.errorText.length > 0
                    spacing: 8
                    UiIcon {
                        id: alertIcon
                        size: 16
                        glyph: KirtIcons.tagIcon("circle_alert")
                        color: Theme.danger
                    }
                    Text {
                        objectName: "consentErrorText"
                        width: parent.width - alertIcon.width - parent.spacing
                        wrapMode: Text.WordWrap
                        text: consent.errorText
                        font: Theme.bodyMedium
                        color: Theme.danger
                    }
                }
                Row {
                    objectName: "consentButtons"
                    anchors.right: parent.right
                    anchors.rightMargin: column.padding
                    visible: consent.requestShown
                    spacing: 8

                    DialogTextButton {
                        objectName: "consentDeny"
                        anchors.verticalCenter: parent.verticalCenter
                        enabled: !consent.busy
                        label: Tr.t("oauth_consent_deny", Tr.isGerman)
                        textColor: Theme.textPrimary
                        tapAction: () => consent.deny()
                    }
                    UiFilledButton {
                        objectName: "consentAllow"
                        anchors.verticalCenter: parent.verticalCenter
                        enabled: !consent.busy
                        label: Tr.t("oauth_consent_allow", Tr.isGerman)
                        tapAction: () => consent.allow()
                    }
                }
                DialogTextButton {
                    objectName: "consentToBoard"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: !consent.requestShown && !consent.waiting
                    label: Tr.t("oauth_consent_to_board", Tr.isGerman)
                    textColor: Theme.primaryAccent
                    tapAction: () => consent.toBoard()
                }
            }
        }
    }
}
