import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The app's yes/no question: icon and title, the body, then "no" as a text button and "yes"
// as the filled button at the bottom right.
UiCenteredDialog {
    id: root

    property string icon
    property color iconColor: Theme.primaryAccent
    property string title
    property string bodyText
    property string noLabel
    property string yesLabel
    property bool noIsDanger: false
    property color yesColor: Theme.primaryAccent

    signal answered(bool yes)

    wantedWidth: 400

    Item {
        implicitHeight: content.implicitHeight + 48

        Column {
            id: content
            x: 24
            y: 24
            width: parent.width - 48
            spacing: 12

            Row {
                width: parent.width
                spacing: 10

                UiIcon {
                    objectName: "questionIcon"
                    glyph: root.icon
                    size: 20
                    color: root.iconColor
                    anchors.top: parent.top
                    anchors.topMargin: 1
                }
                Text {
                    objectName: "questionTitle"
                    width: parent.width - 30
                    text: root.title
                    wrapMode: Text.Wrap
                    font: Theme.titleMedium
                    color: Theme.textPrimary
                }
            }
            Text {
                objectName: "questionBody"
                width: parent.width
                text: root.bodyText
                wrapMode: Text.Wrap
                // 1.45 times the type, whole pixels so that every line stays sharp.
                lineHeightMode: Text.FixedHeight
                lineHeight: Math.round(font.pixelSize * 1.45)
                font: Theme.labelMedium
                color: Theme.textSecondary
            }
            Row {
                anchors.right: parent.right
                spacing: 8

                DialogTextButton {
                    objectName: "no"
                    label: root.noLabel
                    textColor: root.noIsDanger ? Theme.danger : Theme.textMuted
                    tapAction: () => root.answered(false)
                }
                UiFilledButton {
                    objectName: "yes"
                    label: root.yesLabel
                    fillColor: root.yesColor
                    textColor: "white"
                    tapAction: () => root.answered(true)
                }
            }
        }
    }
}
