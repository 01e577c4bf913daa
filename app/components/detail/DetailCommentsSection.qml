import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The node's comments: the header with the order switch, the composer, and the list, each
// comment editable and deletable in place.
Item {
    id: root

    property string nodeId
    property bool showHeader: true
    readonly property DetailCommentsModel model: comments

    implicitHeight: column.implicitHeight

    DetailCommentsModel {
        id: comments
        objectName: "commentsModel"
        nodeId: root.nodeId
        showHeader: root.showHeader
    }

    Column {
        id: column
        width: root.width
        spacing: 0

        Item {
            objectName: "commentsHeaderRow"
            visible: comments.showHeaderRow
            width: parent.width
            height: visible ? Math.max(28, orderSwitch.implicitHeight) + 4 : 0

            UiSectionHeader {
                objectName: "commentsHeader"
                visible: comments.showHeader
                anchors.left: parent.left
                anchors.right: orderSwitch.left
                anchors.verticalCenter: parent.verticalCenter
                topPadding: 0
                bottomPadding: 0
                title: Tr.t("detail_comments_comments", Tr.isGerman, { count: comments.count })
            }

            UiHoverSurface {
                id: orderSwitch
                objectName: "commentOrderSwitch"
                visible: comments.showOrderSwitch
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                radius: 4
                horizontalPadding: 8
                verticalPadding: 4
                tapAction: () => comments.reverseOrder()
                ToolTip.visible: hovered
                ToolTip.delay: Theme.tooltipDelayMs
                ToolTip.text: Tr.t("detail_comments_reverse", Tr.isGerman)

                Row {
                    spacing: 4
                    UiIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        glyph: comments.newestFirst ? "\ue047" /* arrow_down_wide_narrow */ : "\ue41b" /* arrow_up_wide_narrow */
                        size: 12
                        color: Theme.textMuted
                    }
                    Text {
                        objectName: "commentOrderText"
                        anchors.verticalCenter: parent.verticalCenter
                        text: Tr.t(comments.newestFirst ? "detail_comments_newest_first" : "detail_comments_oldest_first", Tr.isGerman)
                        font: Theme.styled(Theme.bodySmall, { weight: 600 })
                        color: Theme.textMuted
                    }
                }
            }
        }

        // The composer.
        Rectangle {
            width: parent.width
            height: composer.height + strip.height
            radius: 12
            color: Theme.card
            border.width: 1
            border.color: Theme.divider

            TextArea {
                id: composer
                objectName: "commentComposer"
                width: parent.width
                padding: 12
                wrapMode: TextEdit.Wrap
                text: comments.draft
                onTextChanged: comments.draft = composer.text
                placeholderText: Tr.t("detail_comments_write_comment", Tr.isGerman)
                placeholderTextColor: Theme.textMuted
                font: Theme.bodyMedium
                color: Theme.textPrimary
                selectionColor: Theme.alpha(Theme.primaryAccent, 0.35)
                selectedTextColor: Theme.textPrimary
                readonly property real lineHeight: composer.font.pixelSize * 1.4
                height: Math.min(Math.max(implicitHeight, 2 * lineHeight + 24), 3 * lineHeight + 24)
                background: null
            }

            Item {
                id: strip
                y: composer.height
                width: parent.width
                height: send.height + 16
                Rectangle {
                    width: parent.width
                    height: 0.8
                    color: Theme.alpha(Theme.divider, 0.5)
                }
                UiCompactButton {
                    id: send
                    objectName: "sendCommentButton"
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    icon: "\ue152" // send
                    label: Tr.t("detail_comments_comment", Tr.isGerman)
                    pressAction: () => comments.submit()
                }
            }
        }

        Item { width: 1; height: 12 }

        Text {
            objectName: "noComments"
            visible: comments.count === 0
            topPadding: 8
            bottomPadding: 8
            text: Tr.t("detail_comments_comments_yet", Tr.isGerman)
            font: Theme.styled(Theme.labelMedium, { weight: 400, italic: true })
            color: Theme.textMuted
        }

        Repeater {
            model: comments.comments

            Column {
                id: entry
                required property int index
                required property var modelData
                width: column.width

                Rectangle {
                    visible: entry.index > 0
                    width: parent.width
                    height: 1
                    color: Theme.alpha(Theme.divider, 0.6)
                }
                DetailCommentItem {
                    objectName: "comment_" + entry.modelData.id
                    width: parent.width
                    comment: entry.modelData
                    model: comments
                }
            }
        }
    }
}
