import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kirt

// The side panel of one node: toolbar, header, the sections its kind calls for, and a footer
// with Delete and Done. Every edit goes through the view model to the application state.
Item {
    id: root

    property string nodeId
    property bool showMoveToWorkspace: true

    signal zoomRequested(string nodeId)
    signal closeRequested()
    signal selectNodeRequested(string nodeId)

    readonly property DetailSidebarModel model: detailModel

    implicitWidth: detailModel.panelWidth
    implicitHeight: 640

    DetailSidebarModel {
        id: detailModel
        objectName: "detailModel"
        nodeId: root.nodeId
        windowWidth: root.Window.window ? root.Window.window.width : 1280
    }

    UiShadow {
        anchors.fill: panel
        visible: !detailModel.compact
        color: Theme.overlayShadow.color
        offsetX: Theme.overlayShadow.offsetX
        offsetY: Theme.overlayShadow.offsetY
        blur: Theme.overlayShadow.blur
    }

    Rectangle {
        id: panel
        anchors.fill: parent
        color: detailModel.backgroundColor
    }

    // The panel takes its own clicks: a click on its title, header or any place that is not a
    // control stays here instead of reaching the board's deselecting canvas beneath.
    MouseArea {
        objectName: "panelClickGuard"
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
    }

    // The project's colour washes down behind the toolbar and the header.
    Rectangle {
        x: 1
        width: parent.width - 1
        height: top.height
        visible: detailModel.hasProject
        gradient: Gradient {
            GradientStop { position: 0.0; color: Theme.alpha(detailModel.washColor, detailModel.washOpacity) }
            GradientStop { position: 0.75; color: Theme.alpha(detailModel.washColor, 0.03) }
            GradientStop { position: 1.0; color: Theme.alpha(detailModel.washColor, 0) }
        }
    }

    Rectangle {
        width: 1
        height: parent.height
        color: detailModel.borderColor
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 1
        spacing: 0
        visible: detailModel.exists

        Column {
            id: top
            Layout.fillWidth: true
            bottomPadding: 16

            UiHoverSurface {
                objectName: "backControl"
                visible: detailModel.showBack
                x: 8
                height: 40
                radius: Theme.radiusControl
                tapAction: () => root.closeRequested()
                Row {
                    spacing: 6
                    UiIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        glyph: "\ue048" // arrow_left
                        size: 16
                        color: detailModel.textColor
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: Tr.t("help_docs_back", Tr.isGerman)
                        font: Theme.labelMedium
                        color: detailModel.textColor
                    }
                }
            }

            Item {
                objectName: "toolbar"
                width: parent.width
                height: 48

                DetailParentCrumbModel {
                    id: crumbModel
                    objectName: "crumbModel"
                    nodeId: root.nodeId
                }

                DetailParentCrumb {
                    id: crumb
                    objectName: "parentCrumb"
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, Math.max(0, toolbarButtons.x - 16 - 8 - scoreChip.width - 8))
                    model: crumbModel
                    mutedColor: detailModel.mutedColor
                    selectAction: id => root.selectNodeRequested(id)
                }

                DetailScoreChip {
                    id: scoreChip
                    objectName: "scoreChip"
                    anchors.left: crumb.right
                    anchors.leftMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    model: detailModel
                }

                Row {
                    id: toolbarButtons
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2

                    DetailToolbarButton {
                        objectName: "openNotesButton"
                        visible: detailModel.showOpenInNotes
                        icon: "\ue596" // notebook_pen
                        color: AppState.noteColor
                        tooltip: Tr.t("detail_open_notes_studio", Tr.isGerman)
                        tapAction: () => NoteWindows.openNote(root, root.nodeId)
                    }
                    DetailToolbarButton {
                        objectName: "openFileButton"
                        visible: detailModel.showOpenFile
                        icon: "\ue0c0" // file
                        color: AppState.fileColor
                        tooltip: Tr.t("file_open", Tr.isGerman)
                        tapAction: () => detailModel.openFile()
                    }
                    DetailToolbarButton {
                        objectName: "openBrowserButton"
                        visible: detailModel.showOpenInBrowser
                        icon: "\ue0b9" // external_link
                        color: detailModel.linkColor
                        tooltip: Tr.t("detail_open_browser", Tr.isGerman)
                        tapAction: () => detailModel.openInBrowser()
                    }
                    DetailMoveParentButton {
                        objectName: "moveParentButton"
                        model: crumbModel
                    }
                    DetailMoveWorkspaceButton {
                        objectName: "moveWorkspaceButton"
                        visible: root.showMoveToWorkspace && crumbModel.workspaceTargets.length > 0
                        model: crumbModel
                    }
                    DetailToolbarButton {
                        objectName: "zoomButton"
                        icon: "\ue113" // maximize_2
                        color: detailModel.mutedColor
                        tooltip: Tr.t("detail_open_zoom_view", Tr.isGerman)
                        tapAction: () => root.zoomRequested(root.nodeId)
                    }
                    DetailToolbarButton {
                        objectName: "closeButton"
                        visible: detailModel.showClose
                        icon: "\ue1b2" // x
                        color: detailModel.mutedColor
                        tooltip: Tr.t("detail_close_sidebar", Tr.isGerman)
                        tapAction: () => root.closeRequested()
                    }
                }
            }

            DetailHeaderBlock {
                objectName: "header"
                x: 16
                width: parent.width - 32
                model: detailModel
            }
        }

        Flickable {
            id: body
            objectName: "body"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: width
            contentHeight: sections.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: sections
                x: 16
                width: body.width - 32
                spacing: 20

                DetailPropertiesSection {
                    objectName: "propertiesSection"
                    width: parent.width
                    panel: detailModel
                }

                Column {
                    objectName: "goalSection"
                    visible: detailModel.showGoalSection
                    width: parent.width
                    Rectangle { width: parent.width; height: 1; color: detailModel.borderColor }
                    DetailSectionHeader { text: Tr.t("facet_goal_upper", Tr.isGerman); color: detailModel.mutedColor }
                    Loader {
                        width: parent.width
                        active: detailModel.showGoalSection
                        sourceComponent: DetailGoalTrackerCard {
                            objectName: "goalTrackerCard"
                            nodeId: root.nodeId
                        }
                    }
                }

                Column {
                    objectName: "descriptionSection"
                    visible: detailModel.showDescription
                    width: parent.width
                    Rectangle { width: parent.width; height: 1; color: detailModel.borderColor }
                    DetailSectionHeader { text: Tr.t("create_node_description_notes", Tr.isGerman); color: detailModel.mutedColor }
                    RichDescriptionField {
                        objectName: "descriptionField"
                        width: parent.width
                        value: detailModel.body
                        sourceKey: root.nodeId
                        minLines: 5
                        fontSize: 13
                        allowExpand: true
                        onEdited: text => detailModel.editDescription(text)
                    }
                }

                Column {
                    objectName: "fileSection"
                    visible: detailModel.showFileCard
                    width: parent.width
                    spacing: 0
                    Rectangle { width: parent.width; height: 1; color: detailModel.borderColor }
                    DetailSectionHeader { text: Tr.t("facet_file_upper", Tr.isGerman); color: detailModel.mutedColor }
                    FileAttachmentCard {
                        objectName: "fileCard"
                        width: parent.width
                        nodeId: root.nodeId
                    }
                }

                Column {
                    objectName: "subnodesSection"
                    width: parent.width
                    spacing: 12
                    Rectangle { width: parent.width; height: 1; color: detailModel.borderColor }
                    DetailSubnodesSection {
                        objectName: "subnodes"
                        width: parent.width
                        nodeId: root.nodeId
                        onZoomRequested: id => root.zoomRequested(id)
                    }
                }

                Column {
                    objectName: "linkedSection"
                    width: parent.width
                    spacing: 12
                    Rectangle { width: parent.width; height: 1; color: detailModel.borderColor }
                    DetailLinkedTabs {
                        objectName: "linkedTabs"
                        width: parent.width
                        nodeId: root.nodeId
                        onOpenNodeRequested: id => root.zoomRequested(id)
                    }
                    Item { width: 1; height: 8 }
                }
            }
        }

        Rectangle {
            objectName: "footer"
            Layout.fillWidth: true
            Layout.preferredHeight: 60
            color: detailModel.footerColor

            Rectangle {
                width: parent.width
                height: 1
                color: Theme.alpha(detailModel.borderColor, 0.8)
            }

            UiHoverSurface {
                objectName: "deleteButton"
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                height: 36
                horizontalPadding: 14
                tapAction: () => detailModel.deleteNode()
                background: Rectangle {
                    radius: Theme.radiusControl
                    color: parent.hovered ? Theme.alpha(Theme.danger, 0.08) : "transparent"
                    border.width: 1
                    border.color: parent.focusHighlight ? Theme.primaryAccent : Theme.danger
                }
                Row {
                    spacing: 6
                    UiIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        glyph: "\ue18e" // trash_2
                        size: 15
                        color: Theme.danger
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: Tr.t("detail_comments_delete", Tr.isGerman)
                        font: Theme.styled(Theme.labelMedium, { weight: 600 })
                        color: Theme.danger
                    }
                }
            }

            UiFilledButton {
                objectName: "doneButton"
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                height: 36
                label: Tr.t("detail_done", Tr.isGerman)
                textColor: detailModel.doneTextColor
                tapAction: () => root.closeRequested()
            }
        }
    }

    // Files dragged from the desktop onto the panel of a task attach to it.
    NodeFileDropZone {
        id: dropZone
        objectName: "panelDropZone"
        anchors.fill: parent
        nodeId: root.nodeId
        acceptsFiles: detailModel.acceptsFileDrop

        FileDropZoneOverlay {
            hovered: dropZone.hovered
            accent: dropZone.accent
            fill: dropZone.overlayFill
            label: Tr.t("file_drop_attach_to", Tr.isGerman, { title: detailModel.title })
            borderRadius: 0
        }
    }
}
