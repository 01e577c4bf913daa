import QtQuick
import QtQuick.Controls.Basic
import Kirt

// One calendar of the Google picker: a tick box, the calendar's symbol in its colour, its name
// and, for the account's main calendar, a note under it. The whole row toggles; the owner
// decides and passes the new state back as `ticked`.
Item {
    id: root

    property string name
    property color symbolColor
    property bool primary: false
    property bool ticked: false
    property var toggleAction: null

    implicitHeight: Math.max(32, texts.implicitHeight + 8)

    function toggle() {
        if (root.toggleAction)
            root.toggleAction(!root.ticked);
    }

    HoverHandler { cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: root.toggle() }

    CheckBox {
        id: box
        objectName: "pickerBox"
        width: 24
        height: 24
        padding: 0
        anchors.verticalCenter: parent.verticalCenter
        checked: root.ticked
        Accessible.name: root.name
        onToggled: {
            const value = box.checked;
            box.checked = Qt.binding(() => root.ticked);
            if (root.toggleAction)
                root.toggleAction(value);
        }
        Keys.onReturnPressed: root.toggle()
        Keys.onEnterPressed: root.toggle()
        indicator: Rectangle {
            x: 4
            y: 4
            width: 16
            height: 16
            radius: 4
            color: box.checked ? Theme.primaryAccent : "transparent"
            border.width: box.checked ? 0 : 1.5
            border.color: box.visualFocus ? Theme.primaryAccent : Theme.textMuted
            UiIcon {
                anchors.centerIn: parent
                visible: box.checked
                glyph: "\ue06c" // check
                size: 12
                color: Theme.onPrimaryButton
            }
        }
        contentItem: Item {}
    }
    UiIcon {
        objectName: "pickerSymbol"
        x: 32
        anchors.verticalCenter: parent.verticalCenter
        glyph: "\ue063" // calendar
        size: 16
        color: root.symbolColor
    }
    Column {
        id: texts
        x: 58
        width: root.width - x
        anchors.verticalCenter: parent.verticalCenter
        spacing: 1

        Text {
            objectName: "pickerName"
            width: parent.width
            text: root.name
            elide: Text.ElideRight
            maximumLineCount: 1
            font: Theme.bodyMedium
            color: Theme.textPrimary
        }
        Text {
            objectName: "pickerPrimary"
            visible: root.primary
            text: Tr.t("google_picker_primary", Tr.isGerman)
            font: Theme.labelSmall
            color: Theme.textMuted
        }
    }
}
