import QtQuick
import QtQuick.Controls.Basic
import Kirt

// "Continue with Google": an outlined 44 px button; without `pressAction` it is disabled, and
// while `busy` a spinner stands in for the Google letter.
AbstractButton {
    id: root

    property var pressAction: null
    property bool busy: false
    property bool isGerman: true

    implicitHeight: 44
    enabled: root.pressAction !== null
    hoverEnabled: true
    opacity: root.enabled ? 1 : 0.6
    onClicked: root.pressAction()

    background: Rectangle {
        radius: 8
        color: root.hovered ? Theme.hoverFill : Theme.card
        border.width: 1
        border.color: Theme.divider
    }

    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: 20
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 12
            Item {
                width: 20
                height: 20
                // The Google letter in Google's blue.
                Text {
                    anchors.centerIn: parent
                    visible: !root.busy
                    text: "G"
                    font: Theme.styled(Theme.titleLarge, { weight: 700 })
                    color: "#4285F4"
                }
                AuthSpinner {
                    anchors.centerIn: parent
                    visible: root.busy
                    size: 20
                }
            }
            Text {
                width: Math.min(implicitWidth, root.availableWidth - 56)
                anchors.verticalCenter: parent.verticalCenter
                text: Tr.t("auth_continue_with_google", root.isGerman)
                elide: Text.ElideRight
                font: Theme.styled(Theme.bodyLarge, { weight: 500 })
                color: Theme.textPrimary
            }
        }
    }

    HoverHandler { cursorShape: root.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor }
}
