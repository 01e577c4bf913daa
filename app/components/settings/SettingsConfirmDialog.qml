import QtQuick
import Kirt

// A question before something is deleted or turned off: a title with an icon (the delete icon
// unless told), the body, Cancel and a confirm button in the danger colour. Closing it any other
// way answers no.
UiCenteredDialog {
    id: root

    property string icon: "\ue18e" // trash-2
    property string title
    property string bodyText
    property string confirmLabel
    property var confirmAction: null
    property var cancelAction: null

    shown: true
    wantedWidth: 420
    onDismissed: if (root.cancelAction) root.cancelAction()

    Item {
        implicitHeight: column.implicitHeight + 20 + 20 + footer.implicitHeight

        Column {
            id: column
            x: 20
            y: 20
            width: parent.width - 40
            spacing: 10

            Row {
                width: parent.width
                spacing: 10
                Rectangle {
                    id: badge
                    width: 32
                    height: 32
                    radius: 8
                    color: Theme.alpha(Theme.danger, 0.15)
                    UiIcon {
                        anchors.centerIn: parent
                        glyph: root.icon
                        size: 18
                        color: Theme.danger
                    }
                }
                Text {
                    objectName: "confirmTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - badge.width - 10
                    text: root.title
                    wrapMode: Text.Wrap
                    font: Theme.styled(Theme.titleMedium, { weight: 600 })
                    color: Theme.textPrimary
                }
            }
            Text {
                objectName: "confirmText"
                width: parent.width
                text: root.bodyText
                wrapMode: Text.Wrap
                font: Theme.bodyMedium
                color: Theme.textSecondary
            }
        }

        UiDialogFooter {
            id: footer
            objectName: "confirmFooter"
            anchors.bottom: parent.bottom
            width: parent.width
            primaryLabel: root.confirmLabel
            primaryColor: Theme.danger
            primaryAction: () => { if (root.confirmAction) root.confirmAction(); }
            cancelAction: () => { if (root.cancelAction) root.cancelAction(); }
        }
    }
}
