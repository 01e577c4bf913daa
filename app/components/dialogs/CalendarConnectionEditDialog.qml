import QtQuick
import QtQuick.Controls.Basic
import Kirt

// Renames a connected Google or Microsoft 365 calendar and picks its badge colour. Save
// closes the dialog and hands the values on; the state shows the change at once.
UiCenteredDialog {
    id: root

    property CalendarConnectionEditModel model

    shown: true
    wantedWidth: 380
    onDismissed: root.shown = false

    // The view stays empty until it has its model.
    Loader {
        active: root.model !== null
        sourceComponent: Component {
            Item {
                Connections {
                    target: root.model
                    function onCloseRequested() { root.shown = false; }
                }

                implicitHeight: form.implicitHeight + 20 + 16 + actions.implicitHeight + 16

                Column {
                    id: form
                    x: 20
                    y: 20
                    width: parent.width - 40
                    spacing: 6

                    Text {
                        objectName: "editTitle"
                        width: parent.width
                        bottomPadding: 8
                        text: Tr.t("calendar_edit_title", Tr.isGerman)
                        wrapMode: Text.WordWrap
                        font: Theme.styled(Theme.titleMedium, { weight: 600 })
                        color: Theme.textPrimary
                    }
                    Text {
                        text: Tr.t("calendar_edit_name", Tr.isGerman)
                        font: Theme.styled(Theme.labelMedium, { weight: 600 })
                        color: Theme.textSecondary
                    }
                    UiTextInput {
                        id: nameField
                        objectName: "editName"
                        width: parent.width
                        text: root.model.name
                        hint: root.model.fallbackLabel
                        maximumLength: root.model.maxNameLength
                        focus: true
                        onTextEdited: root.model.name = nameField.text
                        submitAction: () => root.model.save()
                        Component.onCompleted: nameField.forceActiveFocus()
                    }
                    Text {
                        objectName: "editNameHelper"
                        width: parent.width
                        text: Tr.t("calendar_edit_name_helper", Tr.isGerman)
                        wrapMode: Text.WordWrap
                        font: Theme.labelSmall
                        color: Theme.textMuted
                    }
                    Item { width: 1; height: 8 }
                    Text {
                        text: Tr.t("calendar_account_calendar_badge_color", Tr.isGerman)
                        font: Theme.styled(Theme.labelMedium, { weight: 600 })
                        color: Theme.textSecondary
                    }
                    UiColorSwatchPicker {
                        objectName: "editSwatches"
                        width: parent.width
                        selected: root.model.color
                        leading: root.model.brandColor
                        diameter: 26
                        chooseAction: hex => root.model.chooseColor(hex)
                    }
                }

                Row {
                    id: actions
                    anchors.right: parent.right
                    anchors.rightMargin: 20
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 16
                    spacing: 8

                    DialogTextButton {
                        objectName: "editCancel"
                        anchors.verticalCenter: parent.verticalCenter
                        label: Tr.t("cancel", Tr.isGerman)
                        tapAction: () => root.shown = false
                    }
                    UiFilledButton {
                        objectName: "editSave"
                        anchors.verticalCenter: parent.verticalCenter
                        label: Tr.t("save", Tr.isGerman)
                        tapAction: () => root.model.save()
                    }
                }
            }
        }
    }
}
