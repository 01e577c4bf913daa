import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The app's one date picker: a month calendar that offers only the days of its model's range, or
// a field to type the day into, with the chosen day in large type and an optional help line
// above it. A button in the head switches between the two. Arrow keys move the chosen day in
// the calendar; Enter takes it, and in the field takes the typed day once it is valid and in
// range.
UiCenteredDialog {
    id: root

    property DatePickerModel model: DatePickerModel {}

    signal accepted()

    function accept() {
        if (root.model.commitTyped())
            root.accepted();
    }

    wantedWidth: 340

    Item {
        id: page
        implicitHeight: head.height + (root.model.inputMode ? entry.implicitHeight + 24 : calendar.implicitHeight) + 16
            + footer.implicitHeight
        focus: true
        Keys.onPressed: event => {
            const steps = { [Qt.Key_Left]: -1, [Qt.Key_Right]: 1, [Qt.Key_Up]: -7, [Qt.Key_Down]: 7 };
            if (event.key in steps && !root.model.inputMode) {
                root.model.moveSelection(steps[event.key]);
                event.accepted = true;
            } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                root.accept();
                event.accepted = true;
            }
        }

        Rectangle {
            id: head
            width: parent.width
            height: headColumn.implicitHeight + 32
            color: Theme.alpha(Theme.primary, 0.10)

            Column {
                id: headColumn
                x: 20
                y: 16
                width: parent.width - 40 - modeButton.width
                spacing: 4
                Text {
                    objectName: "help"
                    visible: root.model.hasHelp
                    width: parent.width
                    text: root.model.helpText
                    wrapMode: Text.Wrap
                    font: Theme.bodySmall
                    color: Theme.textMuted
                }
                Text {
                    objectName: "selectedLabel"
                    width: parent.width
                    text: root.model.selectedLabel
                    elide: Text.ElideRight
                    font: Theme.styled(Theme.headlineLarge, { weight: 600 })
                    color: Theme.textPrimary
                }
            }
            UiGhostIconButton {
                id: modeButton
                objectName: "modeSwitch"
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 10
                icon: root.model.modeButtonIcon
                tooltip: root.model.modeButtonLabel
                pressAction: () => {
                    root.model.toggleInputMode();
                    if (root.model.inputMode)
                        typed.forceActiveFocus();
                    else
                        page.forceActiveFocus();
                }
            }
        }

        Column {
            id: entry
            objectName: "entry"
            visible: root.model.inputMode
            x: 20
            y: head.height + 16
            width: parent.width - 40
            spacing: 6

            Text {
                objectName: "inputLabel"
                text: root.model.inputLabel
                font: Theme.styled(Theme.bodySmall, { weight: 600 })
                color: Theme.textMuted
            }
            TextField {
                id: typed
                objectName: "typedDate"
                width: parent.width
                topPadding: 8
                bottomPadding: 8
                leftPadding: 10
                rightPadding: 10
                text: root.model.typedText
                placeholderText: root.model.inputHint
                placeholderTextColor: Theme.textMuted
                color: Theme.textPrimary
                font: Theme.labelMedium
                inputMethodHints: Qt.ImhDate
                onTextEdited: root.model.typedText = typed.text
                // The field would pass Enter on to the page as well; it is taken here once.
                Keys.onPressed: event => {
                    if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                        root.accept();
                        event.accepted = true;
                    }
                }
                background: Rectangle {
                    radius: Theme.radiusControl
                    color: Theme.card
                    border.color: root.model.inputError !== "" ? Theme.danger
                                : typed.activeFocus ? Theme.primaryAccent : Theme.divider
                }
            }
            Text {
                objectName: "inputError"
                visible: root.model.inputError !== ""
                width: parent.width
                text: root.model.inputError
                wrapMode: Text.Wrap
                font: Theme.bodySmall
                color: Theme.danger
            }
            Text {
                objectName: "inputHint"
                visible: root.model.inputError === ""
                text: root.model.inputHint
                font: Theme.bodySmall
                color: Theme.textMuted
            }
        }

        Column {
            id: calendar
            visible: !root.model.inputMode
            x: 16
            y: head.height + 8
            width: parent.width - 32
            spacing: 4

            Item {
                width: parent.width
                height: 36
                UiHoverIconButton {
                    objectName: "previousMonth"
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    icon: "\ue06e" // chevron-left
                    size: 18
                    padding: 6
                    color: root.model.canShowPrevious ? Theme.textPrimary : Theme.alpha(Theme.textMuted, 0.35)
                    semanticLabel: Tr.t("date_picker_previous_month", Tr.isGerman)
                    tapAction: () => root.model.showPreviousMonth()
                }
                Text {
                    objectName: "monthTitle"
                    anchors.centerIn: parent
                    text: root.model.monthTitle
                    font: Theme.titleSmall
                    color: Theme.textPrimary
                }
                UiHoverIconButton {
                    objectName: "nextMonth"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    icon: "\ue06f" // chevron-right
                    size: 18
                    padding: 6
                    color: root.model.canShowNext ? Theme.textPrimary : Theme.alpha(Theme.textMuted, 0.35)
                    semanticLabel: Tr.t("date_picker_next_month", Tr.isGerman)
                    tapAction: () => root.model.showNextMonth()
                }
            }

            DayOfWeekRow {
                width: parent.width
                locale: Qt.locale(root.model.localeName)
                delegate: Text {
                    required property string shortName
                    text: shortName
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font: Theme.styled(Theme.labelSmall, { weight: 600 })
                    color: Theme.textMuted
                }
            }

            MonthGrid {
                id: grid
                objectName: "monthGrid"
                width: parent.width
                month: root.model.shownMonth
                year: root.model.shownYear
                locale: Qt.locale(root.model.localeName)
                spacing: 2
                delegate: Item {
                    id: cell
                    required property int day
                    required property int month
                    required property int year
                    readonly property bool inMonth: cell.month === grid.month
                    readonly property int key: root.model.dayKey(cell.year, cell.month, cell.day)
                    readonly property bool selectable: cell.key >= root.model.firstKey && cell.key <= root.model.lastKey
                    readonly property bool chosen: cell.key === root.model.selectedKey
                    objectName: cell.inMonth ? "day" + cell.day : ""
                    implicitWidth: 36
                    implicitHeight: 34

                    Rectangle {
                        anchors.centerIn: parent
                        width: 32
                        height: 32
                        radius: 16
                        color: cell.chosen ? Theme.primary
                             : dayHover.hovered && cell.selectable && cell.inMonth ? Theme.hoverFill : "transparent"
                        border.width: cell.key === root.model.todayKey && !cell.chosen ? 1 : 0
                        border.color: Theme.primaryAccent
                    }
                    Text {
                        anchors.centerIn: parent
                        text: cell.day
                        visible: cell.inMonth
                        font: Theme.styled(Theme.labelMedium, { weight: cell.chosen ? 600 : 400 })
                        color: cell.chosen ? Theme.onPrimaryButton
                             : cell.selectable ? Theme.textPrimary : Theme.alpha(Theme.textMuted, 0.45)
                    }
                    HoverHandler {
                        id: dayHover
                        cursorShape: cell.selectable && cell.inMonth ? Qt.PointingHandCursor : Qt.ArrowCursor
                    }
                    TapHandler {
                        enabled: cell.inMonth && cell.selectable
                        onTapped: root.model.select(cell.year, cell.month, cell.day)
                        onDoubleTapped: root.accepted()
                    }
                }
            }
        }

        UiDialogFooter {
            id: footer
            objectName: "footer"
            anchors.bottom: parent.bottom
            width: parent.width
            primaryLabel: Tr.t("date_picker_confirm", Tr.isGerman)
            primaryAction: () => root.accept()
            cancelAction: () => root.dismissed()
        }
    }

    onOpened: page.forceActiveFocus()
}
