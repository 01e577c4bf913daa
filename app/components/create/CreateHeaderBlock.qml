import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The head of the create form: the kind icon and the title field, then a row of chips for the
// kind, the project, the tags and the priority stars. It keeps nothing: every change goes to
// the owner through the actions.
Column {
    id: root

    property string nodeId: "draft"
    property string kindIcon
    property color kindColor: Theme.textMuted
    property string kindName
    property color kindChipFill: Theme.hoverFill
    property var kindMenuEntries: []
    property bool showKindChip: true
    property string titleText
    property string titleHint
    property string projectId
    property string projectName
    property var tagIds: []
    property bool hasTags: false
    property bool showStars: true
    property int stars: 0
    property var titleEdited: null
    property var submitAction: null
    property var kindAction: null
    property var projectAction: null
    property var tagsAction: null
    property var starsAction: null

    readonly property alias titleField: title
    readonly property alias kindMenu: kindMenu
    readonly property int indent: 36

    spacing: 8

    Item {
        width: root.width
        height: Math.max(title.implicitHeight, 28)

        UiIcon {
            objectName: "kindIcon"
            x: 4
            anchors.verticalCenter: parent.verticalCenter
            glyph: root.kindIcon
            size: 20
            color: root.kindColor
        }

        TextField {
            id: title
            objectName: "titleField"
            x: root.indent - 8
            width: parent.width - x
            anchors.verticalCenter: parent.verticalCenter
            leftPadding: 8
            rightPadding: 8
            topPadding: 4
            bottomPadding: 4
            text: root.titleText
            placeholderText: root.titleHint
            placeholderTextColor: Theme.alpha(Theme.textMuted, 0.6)
            font: Theme.styled(Theme.titleMedium, { weight: 600 })
            color: Theme.textPrimary
            selectionColor: Theme.alpha(Theme.primaryAccent, 0.35)
            selectedTextColor: Theme.textPrimary
            EnterKey.type: Qt.EnterKeyDone
            background: Item {}
            onTextEdited: if (root.titleEdited) root.titleEdited(title.text)
            onAccepted: if (root.submitAction) root.submitAction()
        }
    }

    Flow {
        objectName: "chipRow"
        x: root.indent
        width: root.width - root.indent
        spacing: 6

        UiHoverSurface {
            id: kindChip
            objectName: "kindChip"
            visible: root.showKindChip
            height: 26
            horizontalPadding: 8
            verticalPadding: 0
            tapAction: () => kindMenu.open()
            background: Rectangle {
                radius: height / 2
                color: root.kindChipFill
                border.width: kindChip.focusHighlight ? 2 : 0
                border.color: Theme.primaryAccent
            }
            Row {
                spacing: 4
                UiIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: root.kindIcon
                    size: 14
                    color: root.kindColor
                }
                Text {
                    objectName: "kindChipText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.kindName
                    font: Theme.styled(Theme.labelMedium, { weight: 600 })
                    color: Theme.textPrimary
                }
                UiIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: "\ue06d" // chevron_down
                    size: 14
                    color: Theme.textMuted
                }
            }
        }

        UiProjectChip {
            objectName: "projectChip"
            projectId: root.projectId
            projectName: root.projectName
            changeAction: value => { if (root.projectAction) root.projectAction(value); }
        }

        UiTagChips {
            objectName: "tagChipsInRow"
            visible: !root.hasTags
            nodeId: root.nodeId
            tagIds: root.tagIds
            changeAction: ids => { if (root.tagsAction) root.tagsAction(ids); }
        }

        UiPriorityStarsInline {
            objectName: "stars"
            visible: root.showStars
            height: 26
            value: root.stars
            changeAction: value => { if (root.starsAction) root.starsAction(value); }
        }
    }

    UiTagChips {
        objectName: "tagChipsOwnLine"
        visible: root.hasTags
        x: root.indent
        maxWidth: root.width - root.indent
        nodeId: root.nodeId
        tagIds: root.tagIds
        changeAction: ids => { if (root.tagsAction) root.tagsAction(ids); }
    }

    // The kind menu hangs below the kind chip.
    UiPopupMenu {
        id: kindMenu
        objectName: "kindMenu"
        parent: kindChip
        y: kindChip.height + 4
        width: 200

        Repeater {
            model: root.kindMenuEntries
            UiMenuEntry {
                required property var modelData
                objectName: "kindEntry_" + modelData.kind
                height: 36
                onClicked: {
                    kindMenu.close();
                    if (root.kindAction)
                        root.kindAction(modelData.kind);
                }
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    UiIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        glyph: modelData.icon
                        size: 16
                        color: modelData.color
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 120
                        text: modelData.name
                        font: Theme.styled(Theme.labelMedium, { weight: modelData.current ? 600 : 400 })
                        color: Theme.textPrimary
                    }
                    UiIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: modelData.current
                        glyph: "\ue06c" // check
                        size: 16
                        color: Theme.primaryAccent
                    }
                }
            }
        }
    }
}
