import QtQuick
import QtQuick.Layouts
import Kirt

// One line about the tasks open for more than 30 days: as a hint it offers to review them and
// can be closed; in review mode it says so and offers to show every task again.
Item {
    id: root

    property int count: 0
    property bool active: false

    signal action()
    signal dismiss()

    implicitHeight: 44

    Rectangle {
        x: 20
        width: root.width - 40
        height: 36
        anchors.verticalCenter: parent.verticalCenter
        radius: Theme.radiusControl
        color: Theme.alpha(Theme.warning, 0.10)

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 6
            spacing: 8

            UiIcon {
                glyph: "\ue1f5" // history
                size: 14
                color: Theme.warningText
            }
            Text {
                objectName: "agingText"
                Layout.fillWidth: true
                text: root.active ? Tr.t("list_view_aging_active", Tr.isGerman)
                                  : Tr.t("list_view_aging_hint", Tr.isGerman, { count: root.count })
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Theme.styled(Theme.bodySmall, { weight: 500 })
                color: Theme.textPrimary
            }
            Text {
                objectName: "agingAction"
                text: root.active ? Tr.t("task_aging_banner_show_all", Tr.isGerman) : Tr.t("list_view_aging_review", Tr.isGerman)
                font: Theme.styled(Theme.bodySmall, { weight: 600, underline: true })
                color: Theme.primaryAccent
                MouseArea {
                    objectName: "agingActionArea"
                    anchors.fill: parent
                    anchors.margins: -4
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.action()
                }
            }
            UiGhostIconButton {
                objectName: "agingDismiss"
                visible: !root.active
                implicitHeight: 28
                implicitWidth: 28
                icon: "\ue1b2" // x
                color: Theme.textMuted
                pressAction: () => root.dismiss()
            }
        }
    }
}
