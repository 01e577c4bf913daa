import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kirt

// The first-run dialog of a new account: welcome (name and picture), calendar, and the choice
// of how the board starts. It has no close control and ignores taps outside and Escape: only a
// choice of the last step ends it.
UiDialogHost {
    id: root

    readonly property alias model: onboarding

    OnboardingDialogModel {
        id: onboarding
        objectName: "onboardingModel"
        onDone: root.close()
    }

    closePolicy: Popup.NoAutoClose
    anchors.centerIn: parent
    padding: 0
    width: Math.min(500, (parent ? parent.width : 532) - 32)
    height: Math.min(content.implicitHeight + 40, (parent ? parent.height : 800) * 0.92)

    background: Rectangle {
        color: Theme.card
        radius: 16
        border.width: 1
        border.color: Theme.divider
    }

    contentItem: Flickable {
        id: scroller
        contentWidth: width
        contentHeight: content.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: content
            x: 24
            y: 24
            width: scroller.width - 48
            spacing: 16

            Row {
                objectName: "stepBars"
                spacing: 8
                Repeater {
                    model: 3
                    delegate: Rectangle {
                        required property int index
                        width: index === onboarding.step ? 22 : 7
                        height: 7
                        radius: 3.5
                        color: index <= onboarding.step ? Theme.primaryAccent : Theme.divider
                        Behavior on width { NumberAnimation { duration: 200 } }
                        UiColorBehavior on color { duration: 200 }
                    }
                }
            }

            Loader {
                id: stepLoader
                objectName: "stepLoader"
                width: content.width
                sourceComponent: [welcomeStep, calendarStep, startStep][onboarding.step]
                onSourceComponentChanged: fade.restart()
                NumberAnimation {
                    id: fade
                    target: stepLoader
                    property: "opacity"
                    from: 0
                    to: 1
                    duration: 120
                }
            }
        }
    }

    Component {
        id: welcomeStep
        Column {
            objectName: "welcomeStep"
            spacing: 0
            Text {
                width: parent.width
                text: Tr.t("onboarding_welcome_title", Tr.isGerman)
                wrapMode: Text.WordWrap
                font: Theme.styled(Theme.headlineSmall, { weight: 600 })
                color: Theme.textPrimary
            }
            Item { width: 1; height: 8 }
            Text {
                width: parent.width
                text: Tr.t("onboarding_welcome_body", Tr.isGerman)
                wrapMode: Text.WordWrap
                font: Theme.bodyMedium
                color: Theme.textMuted
            }
            Item { width: 1; height: 20 }
            RowLayout {
                width: parent.width
                spacing: 16
                UiHoverSurface {
                    objectName: "avatarButton"
                    Layout.preferredWidth: 64
                    Layout.preferredHeight: 64
                    padding: 0
                    radius: 32
                    tapAction: () => onboarding.pickAvatar()
                    ToolTip.visible: hovered
                    ToolTip.delay: 500
                    ToolTip.text: Tr.t("onboarding_avatar_add", Tr.isGerman)
                    Rectangle {
                        width: 64
                        height: 64
                        radius: 32
                        clip: true
                        color: Theme.alpha(Theme.primaryAccent, 0.12)
                        AuthSpinner {
                            anchors.centerIn: parent
                            visible: onboarding.uploading
                            size: 18
                            color: Theme.primaryAccent
                        }
                        Image {
                            id: avatarImage
                            anchors.fill: parent
                            visible: !onboarding.uploading && status === Image.Ready
                            source: onboarding.avatarUrl
                            fillMode: Image.PreserveAspectCrop
                        }
                        UiIcon {
                            anchors.centerIn: parent
                            visible: !onboarding.uploading && avatarImage.status !== Image.Ready
                            glyph: KirtIcons.tagIcon("camera")
                            size: 20
                            color: Theme.primaryAccent
                        }
                    }
                }
                UiTextInput {
                    objectName: "nameField"
                    Layout.fillWidth: true
                    hint: Tr.t("onboarding_name_label", Tr.isGerman)
                    text: onboarding.name
                    onTextEdited: onboarding.name = text
                    submitAction: () => onboarding.next()
                    Component.onCompleted: forceActiveFocus()
                }
            }
            Item { width: 1; height: 8; visible: onboarding.avatarError.length > 0 }
            Text {
                objectName: "avatarError"
                width: parent.width
                visible: onboarding.avatarError.length > 0
                text: onboarding.avatarError
                wrapMode: Text.WordWrap
                font: Theme.bodySmall
                color: Theme.danger
            }
            Item { width: 1; height: 24 }
            UiFilledButton {
                objectName: "welcomeNext"
                anchors.right: parent.right
                fillColor: Theme.primaryAccent
                enabled: !onboarding.saving
                label: Tr.t("onboarding_next", Tr.isGerman)
                tapAction: () => onboarding.next()
            }
        }
    }

    Component {
        id: calendarStep
        Column {
            objectName: "calendarStep"
            spacing: 0
            Text {
                width: parent.width
                text: Tr.t("onboarding_calendar_title", Tr.isGerman)
                wrapMode: Text.WordWrap
                font: Theme.styled(Theme.headlineSmall, { weight: 600 })
                color: Theme.textPrimary
            }
            Item { width: 1; height: 8 }
            Text {
                width: parent.width
                text: Tr.t("onboarding_calendar_body", Tr.isGerman)
                wrapMode: Text.WordWrap
                font: Theme.bodyMedium
                color: Theme.textMuted
            }
            Item { width: 1; height: 16 }
            OnboardingDayPreview { width: parent.width }
            Item { width: 1; height: 16 }
            Row {
                visible: onboarding.calendarConnected
                spacing: 8
                UiIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: KirtIcons.tagIcon("circle_check")
                    size: 18
                    color: Theme.success
                }
                Text {
                    text: Tr.t("onboarding_calendar_done", Tr.isGerman)
                    font: Theme.styled(Theme.bodyMedium, { weight: 600 })
                    color: Theme.textPrimary
                }
            }
            Column {
                visible: !onboarding.calendarConnected
                width: parent.width
                spacing: 8
                OnboardingChoiceTile {
                    objectName: "googleTile"
                    width: parent.width
                    iconGlyph: KirtIcons.tagIcon("calendar")
                    title: Tr.t("onboarding_google", Tr.isGerman)
                    subtitle: Tr.t("onboarding_google_sub", Tr.isGerman)
                    busy: onboarding.busyService === "google"
                    action: onboarding.serviceTilesEnabled ? () => onboarding.startGoogle() : null
                }
                OnboardingChoiceTile {
                    objectName: "m365Tile"
                    width: parent.width
                    iconGlyph: KirtIcons.tagIcon("calendar")
                    title: Tr.t("onboarding_m365", Tr.isGerman)
                    subtitle: Tr.t("onboarding_m365_sub", Tr.isGerman)
                    busy: onboarding.busyService === "m365"
                    action: onboarding.serviceTilesEnabled ? () => onboarding.startM365() : null
                }
                // The calendar account window opens over this dialog; a new account always
                // adds.
                OnboardingChoiceTile {
                    id: caldavTile
                    objectName: "caldavTile"
                    width: parent.width
                    iconGlyph: KirtIcons.tagIcon("calendar")
                    title: Tr.t("onboarding_caldav", Tr.isGerman)
                    subtitle: Tr.t("onboarding_caldav_sub", Tr.isGerman)
                    action: onboarding.serviceTilesEnabled ? () => AccountWindows.openCalendarAccount(caldavTile) : null
                }
            }
            Item { width: 1; height: 8 }
            Text {
                width: parent.width
                text: Tr.t("onboarding_calendar_footnote", Tr.isGerman)
                wrapMode: Text.WordWrap
                font: Theme.labelSmall
                color: Theme.textMuted
            }
            Item { width: 1; height: 16 }
            Item {
                width: parent.width
                height: Math.max(backButton.implicitHeight, nextButton.implicitHeight)
                DialogTextButton {
                    id: backButton
                    objectName: "calendarBack"
                    anchors.left: parent.left
                    label: Tr.t("onboarding_back", Tr.isGerman)
                    tapAction: () => onboarding.back()
                }
                DialogTextButton {
                    objectName: "calendarSkip"
                    anchors.right: parent.right
                    visible: !onboarding.calendarConnected
                    enabled: onboarding.serviceTilesEnabled
                    opacity: enabled ? 1 : 0.5
                    label: Tr.t("onboarding_skip", Tr.isGerman)
                    tapAction: () => onboarding.skip()
                }
                UiFilledButton {
                    id: nextButton
                    objectName: "calendarNext"
                    anchors.right: parent.right
                    visible: onboarding.calendarConnected
                    fillColor: Theme.primaryAccent
                    label: Tr.t("onboarding_next", Tr.isGerman)
                    tapAction: () => onboarding.next()
                }
            }
        }
    }

    Component {
        id: startStep
        Column {
            objectName: "startStep"
            spacing: 0
            Text {
                width: parent.width
                text: Tr.t("onboarding_start_title", Tr.isGerman)
                wrapMode: Text.WordWrap
                font: Theme.styled(Theme.headlineSmall, { weight: 600 })
                color: Theme.textPrimary
            }
            Item { width: 1; height: 8 }
            Text {
                width: parent.width
                text: Tr.t("onboarding_start_body", Tr.isGerman)
                wrapMode: Text.WordWrap
                font: Theme.bodyMedium
                color: Theme.textMuted
            }
            Item { width: 1; height: 12; visible: onboarding.calendarConnected }
            Row {
                visible: onboarding.calendarConnected
                spacing: 8
                UiIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: KirtIcons.tagIcon("circle_check")
                    size: 16
                    color: Theme.success
                }
                Text {
                    text: Tr.t("onboarding_calendar_done", Tr.isGerman)
                    font: Theme.styled(Theme.bodySmall, { weight: 600 })
                    color: Theme.textPrimary
                }
            }
            Item { width: 1; height: 16 }
            Column {
                width: parent.width
                spacing: 8
                OnboardingChoiceTile {
                    objectName: "demoTile"
                    width: parent.width
                    iconGlyph: KirtIcons.tagIcon("sparkles")
                    title: Tr.t("onboarding_demo", Tr.isGerman)
                    subtitle: Tr.t("onboarding_demo_sub", Tr.isGerman)
                    busy: onboarding.busyChoice === "demo"
                    action: onboarding.choiceTilesEnabled ? () => onboarding.choose("demo") : null
                }
                OnboardingChoiceTile {
                    objectName: "importTile"
                    width: parent.width
                    iconGlyph: KirtIcons.tagIcon("upload")
                    title: Tr.t("onboarding_import", Tr.isGerman)
                    subtitle: Tr.t("onboarding_import_sub", Tr.isGerman)
                    busy: onboarding.busyChoice === "import"
                    action: onboarding.choiceTilesEnabled ? () => onboarding.importFile() : null
                }
                OnboardingChoiceTile {
                    objectName: "emptyTile"
                    width: parent.width
                    iconGlyph: KirtIcons.tagIcon("square")
                    title: Tr.t("onboarding_empty", Tr.isGerman)
                    subtitle: Tr.t("onboarding_empty_sub", Tr.isGerman)
                    busy: onboarding.busyChoice === "empty"
                    action: onboarding.choiceTilesEnabled ? () => onboarding.choose("empty") : null
                }
            }
            Item { width: 1; height: 8; visible: onboarding.startError.length > 0 }
            Text {
                objectName: "startError"
                width: parent.width
                visible: onboarding.startError.length > 0
                text: onboarding.startError
                wrapMode: Text.WordWrap
                font: Theme.bodySmall
                color: Theme.danger
            }
            Item { width: 1; height: 12 }
            DialogTextButton {
                objectName: "startBack"
                enabled: onboarding.choiceTilesEnabled
                opacity: enabled ? 1 : 0.5
                label: Tr.t("onboarding_back", Tr.isGerman)
                tapAction: () => onboarding.back()
            }
        }
    }
}
