import QtQuick
import QtQuick.Layouts
import Kirt

// One clickable option of the onboarding's calendar and start steps: an icon, a title over a
// subtitle, and an arrow or, while its work runs, a spinner. Without an action, or while busy,
// it takes no clicks.
Item {
    id: root

    property string iconGlyph
    property string title
    property string subtitle
    property var action: null
    property bool busy: false
    readonly property bool active: root.action !== null && !root.busy

    readonly property alias surface: surface

    implicitHeight: surface.implicitHeight
    opacity: root.active || root.busy ? 1 : 0.5

    UiHoverSurface {
        id: surface
        objectName: "tileSurface"
        anchors.fill: parent
        tapAction: root.active ? root.action : null
        enabled: root.active
        radius: 12
        alignment: Qt.AlignLeft | Qt.AlignVCenter
        leftPadding: 16
        rightPadding: 12
        topPadding: 12
        bottomPadding: 12

        RowLayout {
            width: surface.availableWidth
            spacing: 0

            Rectangle {
                Layout.preferredWidth: 36
                Layout.preferredHeight: 36
                radius: 8
                color: Theme.alpha(Theme.primaryAccent, 0.12)
                UiIcon {
                    anchors.centerIn: parent
                    glyph: root.iconGlyph
                    size: 18
                    color: Theme.primaryAccent
                }
            }
            Column {
                Layout.fillWidth: true
                Layout.leftMargin: 12
                spacing: 2
                Text {
                    width: parent.width
                    text: root.title
                    elide: Text.ElideRight
                    font: Theme.styled(Theme.bodyMedium, { weight: 600 })
                    color: Theme.textPrimary
                }
                Text {
                    width: parent.width
                    text: root.subtitle
                    wrapMode: Text.WordWrap
                    lineHeight: 1.35
                    font: Theme.bodySmall
                    color: Theme.textMuted
                }
            }
            Item {
                Layout.leftMargin: 8
                Layout.preferredWidth: 20
                Layout.preferredHeight: 20
                AuthSpinner {
                    objectName: "tileSpinner"
                    anchors.centerIn: parent
                    visible: root.busy
                    size: 16
                    color: Theme.primaryAccent
                }
                UiIcon {
                    anchors.centerIn: parent
                    visible: !root.busy
                    glyph: KirtIcons.tagIcon("chevron_right")
                    size: 20
                    color: Theme.textMuted
                }
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: "transparent"
        border.width: 1
        border.color: Theme.divider
    }
}
