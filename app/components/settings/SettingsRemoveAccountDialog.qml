import QtQuick
import Kirt

// The question before an account is removed: its title, the account named in the text, Cancel
// and a remove button in the danger colour. Closing it any other way counts as no.
UiCenteredDialog {
    id: root

    property string title
    property string text
    property string confirmLabel

    signal answered(bool remove)

    shown: true
    wantedWidth: 420
    onDismissed: root.answered(false)

    Item {
        implicitHeight: column.implicitHeight + 20 + 20 + footer.implicitHeight

        Column {
            id: column
            x: 20
            y: 20
            width: parent.width - 40
            spacing: 10

            Row {
                spacing: 10
                Rectangle {
                    width: 32
                    height: 32
                    radius: 8
                    color: Theme.alpha(Theme.danger, 0.15)
                    UiIcon {
                        anchors.centerIn: parent
                        glyph: "\ue19c" // unlink
                        size: 18
                        color: Theme.danger
                    }
                }
                Text {
                    objectName: "removeTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    width: column.width - 42
                    text: root.title
                    wrapMode: Text.Wrap
                    font: Theme.styled(Theme.titleMedium, { weight: 600 })
                    color: Theme.textPrimary
                }
            }
            Text {
                objectName: "removeText"
                width: parent.width
                text: root.text
                wrapMode: Text.Wrap
                font: Theme.bodyMedium
                color: Theme.textSecondary
            }
        }

        UiDialogFooter {
            id: footer
            objectName: "removeFooter"
            anchors.bottom: parent.bottom
            width: parent.width
            primaryLabel: root.confirmLabel
            primaryColor: Theme.danger
            primaryAction: () => root.answered(true)
            cancelAction: () => root.answered(false)
        }
    }
}
