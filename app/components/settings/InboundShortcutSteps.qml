import QtQuick
import Kirt

// The numbered install steps of the phone shortcut, under their short intro.
Column {
    id: root

    property bool isGerman: Tr.isGerman
    property color textColor: Theme.textMuted

    // One numbered line: the number in its own 20 px column and the step's text beside it.
    component NumberedLine: Row {
        id: line

        property string number
        property string textKey
        property real indent: 0
        property real fullWidth
        property color textColor
        property bool isGerman

        x: line.indent
        topPadding: 2
        width: line.fullWidth - line.indent

        Text {
            width: 20
            text: line.number
            lineHeightMode: Text.ProportionalHeight
            lineHeight: 1.4
            font: Theme.bodySmall
            color: line.textColor
        }
        Text {
            objectName: "shortcutStep_" + line.number
            width: line.width - 20
            text: Tr.t(line.textKey, line.isGerman)
            wrapMode: Text.Wrap
            lineHeightMode: Text.ProportionalHeight
            lineHeight: 1.4
            font: Theme.bodySmall
            color: line.textColor
        }
    }

    Text {
        objectName: "shortcutStepsIntro"
        width: root.width
        text: Tr.t("inbound_shortcut_steps_intro", root.isGerman)
        wrapMode: Text.Wrap
        lineHeightMode: Text.ProportionalHeight
        lineHeight: 1.4
        font: Theme.bodySmall
        color: root.textColor
    }
    NumberedLine { number: "1."; textKey: "inbound_shortcut_step_1"; fullWidth: root.width; textColor: root.textColor; isGerman: root.isGerman }
    NumberedLine { number: "2."; textKey: "inbound_shortcut_step_2"; fullWidth: root.width; textColor: root.textColor; isGerman: root.isGerman }
    NumberedLine { number: "3."; textKey: "inbound_shortcut_step_3"; fullWidth: root.width; textColor: root.textColor; isGerman: root.isGerman }
    NumberedLine { number: "4."; textKey: "inbound_shortcut_step_4"; fullWidth: root.width; textColor: root.textColor; isGerman: root.isGerman }
}
