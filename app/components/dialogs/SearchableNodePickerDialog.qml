import QtQuick
import QtQuick.Controls.Basic
import Kirt

// Finds one node of the caller's list by part of its title or body and picks it; may offer a
// none entry first. A pick closes the dialog; closing it otherwise picks nothing.
UiCenteredDialog {
    id: root

    readonly property SearchableNodePickerModel model: SearchableNodePickerModel {
        query: searchField.text
        onCloseRequested: root.shown = false
    }
    readonly property real windowWidth: root.parent ? root.parent.width : 448
    readonly property real windowHeight: root.parent ? root.parent.height : 640

    shown: true
    wantedWidth: Math.max(280, Math.min(400, root.windowWidth - 48)) + 40
    onDismissed: root.shown = false

    Item {
        implicitHeight: Math.max(300, Math.min(420, root.windowHeight * 0.6)) + 40 + header.height

        Item {
            id: header
            x: 20
            y: 14
            width: parent.width - 40
            height: 36
            Rectangle {
                id: titleIcon
                anchors.verticalCenter: parent.verticalCenter
                width: 28
                height: 28
                radius: Theme.radiusControl
                color: Theme.alpha(Theme.primaryAccent, 0.12)
                UiIcon {
                    anchors.centerIn: parent
                    glyph: "\ue408" // list-tree
                    size: 16
                    color: Theme.primaryAccent
                }
            }
            Text {
                objectName: "nodePickerTitle"
                anchors.left: titleIcon.right
                anchors.leftMargin: 10
                anchors.right: closeButton.left
                anchors.verticalCenter: parent.verticalCenter
                text: root.model.title
                elide: Text.ElideRight
                font: Theme.styled(Theme.titleMedium, { weight: 600 })
                color: Theme.textPrimary
            }
            UiHoverIconButton {
                id: closeButton
                objectName: "nodePickerClose"
                anchors.right: parent.right
                anchors.rightMargin: -6
                anchors.verticalCenter: parent.verticalCenter
                icon: "\ue1b2" // x
                size: 18
                padding: 6
                semanticLabel: Tr.t("cancel", Tr.isGerman)
                tapAction: () => root.shown = false
            }
        }

        Loader {
            id: callerHeader
            objectName: "nodePickerHeader"
            x: 20
            y: header.y + header.height + 8
            width: parent.width - 40
            active: root.model.header !== null
            sourceComponent: root.model.header
        }

        UiTextInput {
            id: searchField
            objectName: "nodePickerSearch"
            x: 20
            y: callerHeader.y + (callerHeader.active ? callerHeader.height + 12 : 0)
            width: parent.width - 40
            prefixIcon: "\ue151" // search
            hint: Tr.t("show_searchable_node_picker_search_nodes", Tr.isGerman)
            clearable: true
            focus: true
            Component.onCompleted: searchField.forceActiveFocus()
        }

        ListView {
            id: list
            objectName: "nodePickerList"
            visible: !root.model.showEmpty
            x: 20
            y: searchField.y + searchField.height + 12
            width: parent.width - 40
            height: parent.height - y - 20
            clip: true
            spacing: 4
            boundsBehavior: Flickable.StopAtBounds
            model: root.model

            header: Item {
                width: list.width
                height: root.model.allowNone ? noneEntry.height + 4 : 0
                visible: root.model.allowNone
                Rectangle {
                    id: noneEntry
                    objectName: "nodePickerNone"
                    readonly property bool marked: root.model.noneMarked
                    width: parent.width
                    height: 40
                    radius: Theme.radiusControl
                    color: noneEntry.marked ? Theme.selectedFill : noneHover.hovered ? Theme.hoverFill : Theme.alpha(Theme.hoverFill, 0)
                    border.width: 1
                    border.color: noneEntry.marked ? Theme.alpha(Theme.divider, 0) : Theme.divider
                    HoverHandler { id: noneHover; cursorShape: Qt.PointingHandCursor }
                    TapHandler { onTapped: root.model.pickNone() }
                    UiIcon {
                        id: noneIcon
                        x: 10
                        anchors.verticalCenter: parent.verticalCenter
                        glyph: "\ue401" // circle-off
                        size: 16
                        color: Theme.textMuted
                    }
                    Text {
                        anchors.left: noneIcon.right
                        anchors.leftMargin: 10
                        anchors.right: noneCheck.left
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.model.noneLabel
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font: Theme.styled(Theme.bodyMedium, { weight: 500 })
                        color: noneEntry.marked ? Theme.primaryAccent : Theme.textPrimary
                    }
                    UiIcon {
                        id: noneCheck
                        objectName: "nodePickerNoneCheck"
                        visible: noneEntry.marked
                        anchors.right: parent.right
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        glyph: "\ue06c" // check
                        size: 14
                        color: Theme.primaryAccent
                    }
                }
            }

            delegate: Rectangle {
                id: entry
                required property string nodeId
                required property string title
                required property string glyph
                required property color facetColor
                required property bool marked
                required property color markFill
                objectName: "nodePickerEntry_" + entry.nodeId
                width: list.width
                height: 40
                radius: Theme.radiusControl
                color: entry.marked ? entry.markFill : entryHover.hovered ? Theme.hoverFill : Theme.alpha(Theme.hoverFill, 0)
                border.width: 1
                border.color: entry.marked ? entry.facetColor : Theme.alpha(entry.facetColor, 0)
                HoverHandler { id: entryHover; cursorShape: Qt.PointingHandCursor }
                TapHandler { onTapped: root.model.pick(entry.nodeId) }
                Rectangle {
                    id: badge
                    x: 6
                    anchors.verticalCenter: parent.verticalCenter
                    width: 28
                    height: 28
                    radius: Theme.radiusControl
                    color: Theme.alpha(entry.facetColor, 0.14)
                    UiIcon {
                        anchors.centerIn: parent
                        glyph: entry.glyph
                        size: 15
                        color: entry.facetColor
                    }
                }
                Text {
                    anchors.left: badge.right
                    anchors.leftMargin: 10
                    anchors.right: entryCheck.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: entry.title
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: Theme.styled(Theme.bodyMedium, { weight: 500 })
                    color: Theme.textPrimary
                }
                UiIcon {
                    id: entryCheck
                    objectName: "nodePickerCheck"
                    visible: entry.marked
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: "\ue06c" // check
                    size: 14
                    color: entry.facetColor
                }
            }
        }

        Column {
            objectName: "nodePickerEmpty"
            visible: root.model.showEmpty
            anchors.horizontalCenter: parent.horizontalCenter
            y: list.y + list.height / 2 - height / 2
            width: parent.width - 40
            spacing: 10
            UiIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                glyph: "\ue4ad" // search-x
                size: 40
                color: Theme.alpha(Theme.textMuted, 0.35)
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: Tr.t("show_searchable_node_picker_nodes_found", Tr.isGerman)
                font: Theme.styled(Theme.bodyMedium, { italic: true })
                color: Theme.textMuted
            }
        }
    }
}
