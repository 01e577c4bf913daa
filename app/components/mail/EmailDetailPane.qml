import QtQuick
import QtQuick.Controls.Basic
import Kirt

// One message of the inbox: header, body, and below them either the panel that turns it into a
// task or a note, or the panel of the node it already became.
Item {
    id: root

    property string messageId
    property var closeAction: null
    readonly property EmailDetailModel model: detail

    EmailDetailModel {
        id: detail
        messageId: root.messageId
    }

    Column {
        objectName: "detailEmpty"
        visible: !detail.hasMessage
        anchors.centerIn: parent
        spacing: 8
        UiIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            glyph: "\ue363" // mail-open
            size: 36
            color: Theme.alpha(Theme.textMuted, 0.5)
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: Tr.t("email_detail_email_selected", Tr.isGerman)
            font: Theme.bodyMedium
            color: Theme.textMuted
        }
    }

    Item {
        visible: detail.hasMessage
        anchors.fill: parent
        anchors.margins: 20

        Column {
            id: head
            width: parent.width
            spacing: 12

            Item {
                width: parent.width
                height: Math.max(subject.implicitHeight, 28)
                Text {
                    id: subject
                    objectName: "detailSubject"
                    width: parent.width - 40
                    text: detail.subject
                    wrapMode: Text.Wrap
                    font: Theme.styled(Theme.titleMedium, { weight: 600 })
                    color: Theme.textPrimary
                }
                Item {
                    objectName: "detailStar"
                    anchors.right: parent.right
                    width: 28
                    height: 28
                    UiStarGlyph {
                        anchors.centerIn: parent
                        size: 20
                        filled: detail.starred
                        color: detail.starred ? Theme.warning : Theme.textMuted
                    }
                    HoverHandler { id: starHover; cursorShape: Qt.PointingHandCursor }
                    TapHandler { onTapped: detail.toggleStar() }
                    ToolTip.visible: starHover.hovered
                    ToolTip.delay: Theme.tooltipDelayMs
                    ToolTip.text: Tr.t("email_detail_star", Tr.isGerman)
                }
            }
            Row {
                width: parent.width
                spacing: 10
                Rectangle {
                    width: 32
                    height: 32
                    radius: 16
                    color: detail.avatarColor
                    Text {
                        objectName: "detailAvatar"
                        anchors.centerIn: parent
                        text: detail.avatarLetter
                        font: Theme.styled(Theme.labelLarge, { weight: 600 })
                        color: Theme.onPrimaryButton
                    }
                }
                Column {
                    width: parent.width - 42
                    spacing: 2
                    Text {
                        width: parent.width
                        text: detail.senderLine
                        elide: Text.ElideRight
                        font: Theme.styled(Theme.bodyMedium, { weight: 600 })
                        color: Theme.textPrimary
                    }
                    Text {
                        width: parent.width
                        text: detail.toLine
                        elide: Text.ElideRight
                        font: Theme.bodySmall
                        color: Theme.textMuted
                    }
                }
            }
            Rectangle { width: parent.width; height: 1; color: Theme.divider }
        }

        Flickable {
            id: bodyView
            y: head.height + 12
            width: parent.width
            height: parent.height - y - footer.height - 12
            contentHeight: bodyText.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            TextEdit {
                id: bodyText
                objectName: "detailBody"
                width: bodyView.width - 12
                readOnly: true
                selectByMouse: true
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                text: detail.body
                font: Theme.bodyMedium
                color: Theme.textPrimary
                selectionColor: Theme.alpha(detail.accentColor, 0.3)
                selectedTextColor: Theme.textPrimary
            }
        }

        Item {
            id: footer
            anchors.bottom: parent.bottom
            width: parent.width
            height: detail.linked ? linkedPanel.implicitHeight : convertPanel.implicitHeight

            Column {
                id: convertPanel
                objectName: "detailConvertPanel"
                visible: !detail.linked
                width: parent.width
                spacing: 10

                Rectangle { width: parent.width; height: 1; color: Theme.divider }

                Flow {
                    width: parent.width
                    spacing: 12
                    Rectangle {
                        width: modeRow.implicitWidth + 6
                        height: 34
                        radius: 17
                        color: Theme.hoverFill
                        Row {
                            id: modeRow
                            x: 3
                            y: 3
                            spacing: 2
                            Repeater {
                                model: detail.modeEntries
                                Rectangle {
                                    required property var modelData
                                    objectName: "detailMode_" + modelData.mode
                                    width: pill.implicitWidth + 20
                                    height: 28
                                    radius: 14
                                    color: modelData.active ? Theme.card : "transparent"
                                    Row {
                                        id: pill
                                        anchors.centerIn: parent
                                        spacing: 6
                                        UiIcon {
                                            anchors.verticalCenter: parent.verticalCenter
                                            glyph: modelData.icon
                                            size: 14
                                            color: modelData.iconColor
                                        }
                                        Text {
                                            anchors.verticalCenter: parent.verticalCenter
                                            text: modelData.label
                                            font: Theme.styled(Theme.labelMedium, { weight: modelData.active ? 600 : 400 })
                                            color: Theme.textPrimary
                                        }
                                    }
                                    HoverHandler { cursorShape: Qt.PointingHandCursor }
                                    TapHandler { onTapped: detail.setMode(modelData.mode) }
                                }
                            }
                        }
                    }
                    Row {
                        spacing: 6
                        height: 34
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: detail.menuCaption
                            font: Theme.bodySmall
                            color: Theme.textMuted
                        }
                        EmailMenuField {
                            objectName: "detailEstimateMenu"
                            visible: !detail.noteMode
                            anchors.verticalCenter: parent.verticalCenter
                            label: detail.estimateLabel
                            labelColor: detail.accentColor
                            entries: detail.estimateEntries
                            chooseAction: (minutes) => detail.setEstimate(minutes)
                        }
                        EmailMenuField {
                            objectName: "detailFolderMenu"
                            visible: detail.noteMode
                            anchors.verticalCenter: parent.verticalCenter
                            label: detail.shownFolder
                            labelColor: detail.noteColor
                            entries: detail.folderEntries
                            chooseAction: (name) => detail.setFolder(name)
                        }
                    }
                }

                EmailConvertExtrasLoading {
                    objectName: "detailExtrasLoading"
                    visible: detail.loadingExtras
                }
                EmailConvertLinkList {
                    objectName: "detailLinks"
                    width: parent.width
                    rows: detail.linkRows
                    toggleAction: (url, on) => detail.toggleLink(url, on)
                }
                EmailConvertAttachmentList {
                    objectName: "detailAttachments"
                    width: parent.width
                    rows: detail.attachmentRows
                    toggleAction: (id, on) => detail.toggleAttachment(id, on)
                }
                UiFilledButton {
                    id: createButton
                    objectName: "detailCreate"
                    width: parent.width
                    height: 36
                    enabled: !detail.creating
                    busy: detail.creating
                    spinning: detail.creating
                    fillColor: detail.createColor
                    leadingIcon: detail.createIcon
                    label: detail.createLabel
                    tapAction: () => detail.create()
                }
            }

            Column {
                id: linkedPanel
                objectName: "detailLinkedPanel"
                visible: detail.linked
                width: parent.width
                spacing: 10
                Rectangle { width: parent.width; height: 1; color: Theme.divider }
                Row {
                    width: parent.width
                    spacing: 12
                    Rectangle {
                        width: 36
                        height: 36
                        radius: Theme.radiusControl
                        color: Theme.alpha(detail.linkedColor, 0.14)
                        UiIcon {
                            anchors.centerIn: parent
                            glyph: detail.linkedIcon
                            size: 18
                            color: detail.linkedColor
                        }
                    }
                    Column {
                        width: parent.width - 48
                        spacing: 2
                        Text {
                            objectName: "detailLinkedTitle"
                            text: detail.linkedTitle
                            font: Theme.styled(Theme.bodyMedium, { weight: 600 })
                            color: Theme.textPrimary
                        }
                        Text {
                            width: parent.width
                            wrapMode: Text.Wrap
                            text: detail.linkedLine
                            font: Theme.bodySmall
                            color: Theme.textMuted
                        }
                    }
                }
                UiFilledButton {
                    objectName: "detailOpenLinked"
                    width: parent.width
                    height: 36
                    fillColor: detail.linkedColor
                    label: detail.linkedButton
                    tapAction: () => { if (detail.openLinked() && root.closeAction) root.closeAction() }
                }
            }
        }
    }
}
