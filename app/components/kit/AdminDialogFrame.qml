import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The frame of the operators' dialogs: title row with close button, optional subtitle and
// error banner, scrolling content and a right-aligned row of actions.
UiDialogHost {
    id: root

    property string title
    property var closeAction: null
    default property list<Item> content
    property list<Item> actions
    property string subtitle
    property string error
    property Item leading: null
    property real frameWidth: 560
    // False for a dialog that must be answered: no close button, and a close request does nothing.
    property bool closable: true

    function requestClose() {
        if (!root.closable)
            return;
        if (root.closeAction)
            root.closeAction();
        else
            root.close();
    }

    anchors.centerIn: parent
    padding: 24
    width: DialogLayout.fitDialogWidth(parent ? parent.width : root.frameWidth + 32, root.frameWidth)
    // The content scrolls once the frame would grow taller than the window allows.
    readonly property real _contentRoom: (parent ? parent.height - 32 : 100000) - topPadding - bottomPadding
        - header.height - actionRow.height - 2 * column.spacing
        - (subtitleText.visible ? subtitleText.height + column.spacing : 0)
        - (banner.visible ? banner.height + column.spacing : 0)

    background: Rectangle {
        color: Theme.card
        radius: Theme.radiusModal
        border.width: 1
        border.color: Theme.divider
    }

    contentItem: Column {
        id: column
        spacing: 16

        Item {
            id: header
            objectName: "header"
            width: column.width
            implicitHeight: Math.max(titleText.implicitHeight, 36)
            height: implicitHeight

            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                Item {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.leading !== null
                    implicitWidth: root.leading ? root.leading.implicitWidth : 0
                    implicitHeight: root.leading ? root.leading.implicitHeight : 0
                    width: implicitWidth
                    height: implicitHeight
                    children: root.leading ? [root.leading] : []
                }
                Text {
                    id: titleText
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.title
                    font: Theme.titleLarge
                    color: Theme.textPrimary
                }
            }
            UiHoverIconButton {
                objectName: "close"
                visible: root.closable
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                icon: "\ue1b2" // x
                size: 20
                padding: 8
                color: Theme.textMuted
                semanticLabel: Tr.t("control_close", Tr.isGerman)
                tapAction: () => root.requestClose()
            }
        }

        Text {
            id: subtitleText
            objectName: "subtitle"
            width: column.width
            visible: root.subtitle.length > 0
            text: root.subtitle
            wrapMode: Text.Wrap
            font: Theme.styled(Theme.bodyMedium, { weight: 500 })
            color: Theme.primaryAccent
        }

        AdminErrorBanner {
            id: banner
            objectName: "errorBanner"
            width: column.width
            visible: root.error.length > 0
            error: root.error
        }

        Flickable {
            id: contentView
            width: column.width
            implicitHeight: contentColumn.implicitHeight
            height: Math.max(0, Math.min(implicitHeight, root._contentRoom))
            contentHeight: contentColumn.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: contentColumn
                width: contentView.width
                spacing: 16
                children: root.content
            }
        }

        Row {
            id: actionRow
            objectName: "actions"
            anchors.right: parent.right
            spacing: 12
            children: root.actions
        }
    }
}
