import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The inbox's list column: the mailbox menu (with more than one mailbox), the search field and
// the rows of the messages it is given.
Item {
    id: root

    property var rows: []
    property bool listEmpty: true
    property bool showAccountMenu: false
    property var accountEntries: []
    property string accountLabel
    property color accountDot: "transparent"
    property bool accountHasDot: false
    property color accentColor: Theme.primary
    property color selectedFill: Theme.card
    property var searchAction: null
    property var accountAction: null
    property var selectAction: null

    Column {
        id: top
        x: 12
        y: 12
        width: root.width - 24
        spacing: 8

        EmailMenuField {
            objectName: "inboxAccountMenu"
            visible: root.showAccountMenu
            width: parent.width
            maxWidth: parent.width
            label: root.accountLabel
            hasDot: root.accountHasDot
            dot: root.accountDot
            entries: root.accountEntries
            chooseAction: (id) => { if (root.accountAction) root.accountAction(id) }
        }
        UiTextInput {
            id: search
            objectName: "inboxSearch"
            width: parent.width
            hint: Tr.t("email_inbox_list_search_emails", Tr.isGerman)
            prefixIcon: "\ue151" // search
            onTextChanged: if (root.searchAction) root.searchAction(search.text)
        }
    }

    ListView {
        id: list
        objectName: "inboxList"
        y: top.y + top.height + 10
        width: root.width
        height: root.height - y
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: root.rows
        ScrollBar.vertical: ScrollBar {}

        delegate: Item {
            id: row
            required property var modelData
            objectName: "inboxRow_" + modelData.id
            width: list.width
            height: 86

            Rectangle {
                anchors.fill: parent
                color: row.modelData.selected ? root.selectedFill : rowHover.hovered ? Theme.hoverFill : "transparent"
            }
            Rectangle {
                visible: row.modelData.selected
                width: 3
                height: parent.height
                color: root.accentColor
            }
            HoverHandler { id: rowHover; cursorShape: Qt.PointingHandCursor }
            TapHandler { onTapped: if (root.selectAction) root.selectAction(row.modelData.id) }

            Column {
                x: 14
                y: 9
                width: parent.width - 28
                spacing: 3
                Item {
                    width: parent.width
                    height: sender.implicitHeight
                    Text {
                        id: sender
                        width: parent.width - time.implicitWidth - 8
                        text: row.modelData.sender
                        elide: Text.ElideRight
                        font: Theme.styled(Theme.bodyMedium, { weight: 600 })
                        color: Theme.textPrimary
                    }
                    Text {
                        id: time
                        anchors.right: parent.right
                        text: row.modelData.time
                        font: Theme.labelSmall
                        color: Theme.textMuted
                    }
                }
                Text {
                    width: parent.width
                    text: row.modelData.subject
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: Theme.bodySmall
                    color: Theme.textPrimary
                }
                Text {
                    width: parent.width
                    text: row.modelData.snippet
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: Theme.bodySmall
                    color: Theme.textMuted
                }
                Item {
                    width: parent.width
                    height: 18
                    Row {
                        spacing: 6
                        height: 18
                        Rectangle {
                            height: 18
                            width: Math.min(140, accountName.implicitWidth + 12)
                            radius: 9
                            color: Theme.alpha(row.modelData.accountColor, 0.12)
                            Text {
                                id: accountName
                                anchors.centerIn: parent
                                width: Math.min(implicitWidth, 128)
                                text: row.modelData.accountName
                                elide: Text.ElideRight
                                font: Theme.labelSmall
                                color: row.modelData.accountColor
                            }
                        }
                        Rectangle {
                            objectName: "inboxRowLinked"
                            visible: row.modelData.linked
                            height: 18
                            width: linkedRow.implicitWidth + 12
                            radius: 9
                            color: Theme.alpha(Theme.success, 0.14)
                            Row {
                                id: linkedRow
                                anchors.centerIn: parent
                                spacing: 4
                                UiIcon { glyph: "\ue07c"; size: 11; color: Theme.success; anchors.verticalCenter: parent.verticalCenter }
                                Text {
                                    text: Tr.t("email_inbox_list_canvas", Tr.isGerman)
                                    font: Theme.labelSmall
                                    color: Theme.success
                                }
                            }
                        }
                    }
                    Row {
                        anchors.right: parent.right
                        height: 18
                        spacing: 6
                        UiIcon {
                            visible: row.modelData.hasAttachments
                            anchors.verticalCenter: parent.verticalCenter
                            glyph: "\ue12d" // paperclip
                            size: 12
                            color: Theme.textMuted
                        }
                        UiStarGlyph {
                            visible: row.modelData.starred
                            anchors.verticalCenter: parent.verticalCenter
                            size: 12
                            filled: true
                            color: Theme.warning
                        }
                    }
                }
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: Theme.divider
            }
        }
    }

    Column {
        objectName: "inboxEmpty"
        visible: root.listEmpty
        anchors.centerIn: list
        spacing: 8
        UiIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            glyph: "\ue0f7" // inbox
            size: 32
            color: Theme.alpha(Theme.textMuted, 0.5)
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: Tr.t("email_inbox_list_emails_found", Tr.isGerman)
            font: Theme.bodyMedium
            color: Theme.textMuted
        }
    }
}
