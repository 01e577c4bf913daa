import QtQuick
import QtQuick.Layouts
import Kirt

// The key or combination that opens quick capture on this device. Change waits for the next
// key press; the recorder keeps every key while it waits.
SettingsCardFrame {
    id: root

    icon: "\ue284" // keyboard
    title: recorder.title

    ShortcutRecorder {
        id: recorder
        objectName: "shortcutRecorder"
        focusArea: shortcutArea
    }

    Text {
        objectName: "shortcutDescription"
        Layout.fillWidth: true
        text: recorder.description
        wrapMode: Text.Wrap
        font: Theme.bodySmall
        color: Theme.textMuted
    }

    FocusScope {
        id: shortcutArea
        objectName: "shortcutFocusArea"
        Layout.fillWidth: true
        implicitHeight: row.implicitHeight

        RowLayout {
            id: row
            width: parent.width
            spacing: 8

            Text {
                Layout.fillWidth: true
                text: recorder.rowTitle
                elide: Text.ElideRight
                font: Theme.styled(Theme.bodyMedium, { weight: 600 })
                color: Theme.textPrimary
            }
            Rectangle {
                objectName: "shortcutBox"
                implicitWidth: Math.max(56, boxText.implicitWidth + 20)
                implicitHeight: 30
                radius: Theme.radiusControl
                color: recorder.recording ? Theme.alpha(Theme.primaryAccent, 0.1) : Theme.alpha(Theme.textPrimary, 0.04)
                border.width: recorder.recording ? 1.4 : 1
                border.color: recorder.recording ? Theme.primaryAccent : Theme.divider
                UiColorBehavior on color {}
                UiColorBehavior on border.color {}

                Text {
                    id: boxText
                    objectName: "shortcutBoxText"
                    anchors.centerIn: parent
                    text: recorder.boxText
                    font: Theme.styled(Theme.labelLarge, { weight: 600 })
                    color: recorder.recording ? Theme.primaryAccent : Theme.textPrimary
                }
            }
            UiHoverSurface {
                objectName: "shortcutChange"
                implicitHeight: 30
                focusPolicy: Qt.TabFocus
                tapAction: () => recorder.toggle()
                Text {
                    text: recorder.buttonLabel
                    font: Theme.styled(Theme.labelLarge, { weight: 600 })
                    color: Theme.primaryAccent
                }
            }
            UiHoverSurface {
                objectName: "shortcutReset"
                visible: recorder.showReset
                implicitHeight: 30
                focusPolicy: Qt.TabFocus
                tapAction: () => recorder.reset()
                Text {
                    text: recorder.resetLabel
                    font: Theme.styled(Theme.labelLarge, { weight: 500 })
                    color: Theme.textMuted
                }
            }
        }
    }

    Text {
        objectName: "shortcutLine"
        Layout.fillWidth: true
        Layout.topMargin: -4
        visible: recorder.line.length > 0
        text: recorder.line
        wrapMode: Text.Wrap
        font: Theme.bodySmall
        color: recorder.lineIsError ? Theme.danger : Theme.textMuted
    }
}
