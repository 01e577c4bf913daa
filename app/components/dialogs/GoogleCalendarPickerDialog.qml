import QtQuick
import QtQuick.Controls.Basic
import Kirt

// Which calendars of one Google account are synced. The model fetches the list once and says
// what can be saved; saving closes the dialog before the choice is stored.
UiCenteredDialog {
    id: root

    property GoogleCalendarPickerModel model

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

                implicitHeight: 20 + title.implicitHeight + 12 + content.height + 16 + actions.implicitHeight + 16

                Text {
                    id: title
                    objectName: "pickerTitle"
                    x: 20
                    y: 20
                    width: parent.width - 40
                    text: root.model.title
                    wrapMode: Text.WordWrap
                    font: Theme.styled(Theme.titleMedium, { weight: 600 })
                    color: Theme.textPrimary
                }

                Column {
                    id: content
                    x: 20
                    y: title.y + title.height + 12
                    width: parent.width - 40

                    Item {
                        width: parent.width
                        height: 64
                        visible: root.model.loading
                        AuthSpinner {
                            objectName: "pickerSpinner"
                            anchors.centerIn: parent
                            size: 24
                            color: Theme.primaryAccent
                        }
                    }

                    Text {
                        id: failure
                        objectName: "pickerFailed"
                        width: parent.width
                        visible: root.model.failed
                        text: Tr.t("google_picker_load_failed", Tr.isGerman)
                        wrapMode: Text.WordWrap
                        font: Theme.bodyMedium
                        color: Theme.danger
                    }

                    ScrollView {
                        id: scroller
                        objectName: "pickerScroller"
                        visible: root.model.showList
                        width: parent.width
                        height: Math.min(list.implicitHeight, Math.max(160, (root.parent ? root.parent.height : 640) - 200))
                        contentWidth: availableWidth
                        clip: true

                        Column {
                            id: list
                            width: scroller.availableWidth
                            spacing: 4

                            Text {
                                objectName: "pickerHint"
                                width: parent.width
                                bottomPadding: 6
                                text: Tr.t("google_picker_hint", Tr.isGerman)
                                wrapMode: Text.WordWrap
                                font: Theme.bodySmall
                                color: Theme.textMuted
                            }
                            Repeater {
                                model: root.model.calendars

                                GoogleCalendarPickerRow {
                                    required property var modelData
                                    required property int index

                                    objectName: "pickerRow_" + index
                                    width: list.width
                                    name: modelData.name
                                    symbolColor: modelData.color
                                    primary: modelData.primary
                                    ticked: root.model.tickedIds.indexOf(modelData.id) !== -1
                                    toggleAction: value => root.model.toggle(modelData.id, value)
                                }
                            }
                            Text {
                                objectName: "pickerNoneSelected"
                                width: parent.width
                                topPadding: 6
                                visible: root.model.noneSelected
                                text: Tr.t("google_picker_none_selected", Tr.isGerman)
                                wrapMode: Text.WordWrap
                                font: Theme.bodySmall
                                color: Theme.warningText
                            }
                        }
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
                        objectName: "pickerCancel"
                        anchors.verticalCenter: parent.verticalCenter
                        label: Tr.t("cancel", Tr.isGerman)
                        tapAction: () => root.shown = false
                    }
                    UiFilledButton {
                        objectName: "pickerSave"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: root.model.showSave
                        enabled: root.model.canSave
                        label: Tr.t("save", Tr.isGerman)
                        tapAction: () => root.model.save()
                    }
                }
            }
        }
    }
}
