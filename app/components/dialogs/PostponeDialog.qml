import QtQuick
import Kirt

// Three ways to postpone a task's work-on date: one day, two days, or a picked date.
UiCenteredDialog {
    id: root

    // 0: one day, 1: two days, 2: pick a date.
    signal chosen(int choice)

    wantedWidth: 360

    Item {
        implicitHeight: content.implicitHeight + 30

        Column {
            id: content
            x: 20
            y: 20
            width: parent.width - 40
            spacing: 10

            Row {
                width: parent.width
                spacing: 10
                UiIcon {
                    glyph: "\ue304" // calendar-clock
                    size: 20
                    color: Theme.warning
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    width: parent.width - 30
                    text: Tr.t("show_postpone_dialog_postpone_task", Tr.isGerman)
                    wrapMode: Text.Wrap
                    font: Theme.titleMedium
                    color: Theme.textPrimary
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            Text {
                width: parent.width
                text: Tr.t("show_postpone_dialog_changes_work_date_increments", Tr.isGerman)
                wrapMode: Text.Wrap
                font: Theme.bodySmall
                color: Theme.textMuted
            }
            // The choices' icons line up with the title's icon.
            Column {
                x: -10
                width: parent.width + 20
                spacing: 2
                Repeater {
                    model: [
                        { name: "oneDay", icon: "\ue160", key: "show_postpone_dialog_1_day" },
                        { name: "twoDays", icon: "\ue0bd", key: "show_postpone_dialog_2_days" },
                        { name: "pickDate", icon: "\ue063", key: "show_postpone_dialog_set_new_work_date" }
                    ]
                    UiHoverSurface {
                        id: choice
                        required property var modelData
                        required property int index
                        objectName: modelData.name
                        width: parent.width
                        height: 40
                        horizontalPadding: 10
                        alignment: Qt.AlignLeft | Qt.AlignVCenter
                        tapAction: () => root.chosen(choice.index)

                        Row {
                            spacing: 12
                            UiIcon {
                                glyph: choice.modelData.icon
                                size: 18
                                color: Theme.primaryAccent
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            Text {
                                text: Tr.t(choice.modelData.key, Tr.isGerman)
                                font: Theme.styled(Theme.bodyMedium, { weight: 500 })
                                color: Theme.textPrimary
                                anchors.verticalCenter: parent.verticalCenter
                            }
                        }
                    }
                }
            }
        }
    }
}
