import QtQuick
import QtQuick.Layouts
import Kirt

// The one row of a connected mail or calendar account: a bar in the account's colour, the
// title with a kind badge (and an error badge), the subtitle, the error, a note, the last sync,
// then the details below the texts; the action buttons stand at the right. The texts come
// ready from the page's model; an empty one is left out.
Rectangle {
    id: root

    property color accountColor: Theme.primary
    property string title
    property string badge
    property string subtitle
    property string syncLine
    property bool hasError: false
    property string errorBadge
    property string errorLine
    property string note
    property Component details: null
    default property alias trailing: actions.data

    implicitHeight: Math.max(content.implicitHeight, actions.implicitHeight) + 2 * 12 + 8
    color: "transparent"

    Rectangle {
        objectName: "accountCard"
        anchors.fill: parent
        anchors.bottomMargin: 8
        radius: 12
        color: Theme.card
        border.width: root.hasError ? 1.2 : 0.8
        border.color: root.hasError ? Theme.alpha(Theme.danger, 0.5) : Theme.divider
    }

    Rectangle {
        id: bar
        x: 12
        y: 12
        width: 10
        height: 38
        radius: 3
        color: root.accountColor
    }

    ColumnLayout {
        id: content
        anchors.left: bar.right
        anchors.leftMargin: 12
        anchors.right: actions.left
        anchors.rightMargin: 8
        y: 12
        spacing: 2

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Text {
                objectName: "accountRowTitle"
                Layout.maximumWidth: content.width - 130
                text: root.title
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Theme.styled(Theme.bodyMedium, { weight: 600 })
                color: Theme.textPrimary
            }
            Rectangle {
                id: badgeChip
                objectName: "accountRowBadge"
                visible: root.badge.length > 0
                implicitWidth: badgeText.implicitWidth + 12
                implicitHeight: badgeText.implicitHeight + 4
                radius: 6
                color: Theme.alpha(root.accountColor, 0.14)
                Text {
                    id: badgeText
                    anchors.centerIn: parent
                    text: root.badge
                    font: Theme.styled(Theme.labelSmall, { weight: 700 })
                    color: root.accountColor
                }
            }
            Rectangle {
                objectName: "accountRowErrorBadge"
                visible: root.hasError
                implicitWidth: errorBadgeText.implicitWidth + 12
                implicitHeight: errorBadgeText.implicitHeight + 4
                radius: 6
                color: Theme.alpha(Theme.danger, 0.14)
                Text {
                    id: errorBadgeText
                    anchors.centerIn: parent
                    text: root.errorBadge
                    font: Theme.styled(Theme.labelSmall, { weight: 700 })
                    color: Theme.danger
                }
            }
            Item { Layout.fillWidth: true }
        }
        Text {
            objectName: "accountRowSubtitle"
            Layout.fillWidth: true
            visible: root.subtitle.length > 0
            text: root.subtitle
            elide: Text.ElideRight
            maximumLineCount: 1
            font: Theme.bodySmall
            color: Theme.textMuted
        }
        Text {
            objectName: "accountRowError"
            Layout.fillWidth: true
            visible: root.errorLine.length > 0
            text: root.errorLine
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            maximumLineCount: 3
            font: Theme.bodySmall
            color: Theme.danger
        }
        Text {
            objectName: "accountRowNote"
            Layout.fillWidth: true
            visible: root.note.length > 0
            text: root.note
            wrapMode: Text.Wrap
            font: Theme.labelSmall
            color: Theme.textMuted
        }
        Text {
            objectName: "accountRowSync"
            Layout.fillWidth: true
            visible: root.syncLine.length > 0
            text: root.syncLine
            elide: Text.ElideRight
            font: Theme.labelSmall
            color: Theme.textMuted
        }
        Loader {
            objectName: "accountRowDetails"
            Layout.fillWidth: true
            // Details that show nothing (chips with one workspace) take no room.
            Layout.topMargin: item && !item.visible ? 0 : 8
            Layout.preferredHeight: item && !item.visible ? 0 : -1
            visible: root.details !== null
            active: root.details !== null
            sourceComponent: root.details
        }
    }

    Row {
        id: actions
        objectName: "accountRowActions"
        anchors.right: parent.right
        anchors.rightMargin: 8
        y: 8
        spacing: 2
    }
}
