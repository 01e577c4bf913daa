import QtQuick
import QtQuick.Layouts
import QtQuick.Window
import Kirt

// The bar above the home page's main section: where the user is (workspace, section icon and
// title), the create button, the search, the sync badge, undo and redo, the inbox and, in the
// compact layout, the user menu.
Rectangle {
    id: root

    property string section: "canvas"
    property string boardMode: "canvas"
    property string notesQuery

    signal openSettings(string key)
    signal openInbox()
    signal quickCapture()
    signal createNode()
    signal newNote()
    signal notesSearchEdited(string text)
    // A guest chose to create an account in the user menu (compact layout).
    signal createAccount()

    readonly property alias model: bar

    HomeTopBarModel {
        id: bar
        section: root.section
        boardMode: root.boardMode
        width: root.Window.width > 0 ? root.Window.width : root.width
        onQuickCaptureRequested: root.quickCapture()
        onCreateFormRequested: root.createNode()
        onNewNoteRequested: root.newNote()
    }

    implicitWidth: 1000
    implicitHeight: layout.implicitHeight + 1
    color: AppState.frameBgColor

    Loader {
        id: layout
        x: bar.compact ? 12 : 20
        width: root.width - 2 * x
        sourceComponent: bar.compact ? compactBar : rowBar
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.divider
    }

    Component {
        id: boardField
        HomeSearchField {
            objectName: "boardSearch"
            identityKey: "search-board"
            hint: bar.searchHint
            initialText: bar.boardSearchText
            onEdited: text => bar.editBoardSearch(text)
        }
    }

    Component {
        id: notesField
        HomeSearchField {
            objectName: "notesSearch"
            identityKey: "search-notes"
            hint: bar.searchHint
            initialText: root.notesQuery
            onEdited: text => root.notesSearchEdited(text)
        }
    }

    Component {
        id: createButton
        HomeCreateSplitButton {
            objectName: "createButton"
            label: bar.createLabel
            primaryIcon: bar.createIcon
            fillColor: bar.createFill
            tooltip: bar.createTooltip
            menuValues: bar.createMenuValues
            menuLabels: bar.createMenuLabels
            menuIcons: bar.createMenuIcons
            menuShortcuts: bar.createMenuShortcuts
            selectedValue: bar.createSelected
            compact: bar.compact
            onActivated: bar.pressCreate()
            onSelected: value => bar.chooseCreate(value)
        }
    }

    Component {
        id: inboxButton
        UiGhostIconButton {
            objectName: "inboxButton"
            icon: "\ue0f7"
            tooltip: Tr.t("inbox_tooltip", Tr.isGerman)
            color: Theme.primaryAccent
            pressAction: () => root.openInbox()
        }
    }

    Component {
        id: compactBar
        Column {
            RowLayout {
                width: parent.width
                height: 52
                spacing: 0

                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    WorkspaceSwitcher {
                        objectName: "workspaceSwitcher"
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, parent.width)
                        onOpenSettings: key => root.openSettings(key)
                    }
                    Text {
                        objectName: "sectionTitle"
                        visible: !bar.hasWorkspace
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width
                        text: bar.title
                        elide: Text.ElideRight
                        font: Theme.titleMedium
                        color: Theme.textPrimary
                    }
                }
                SyncStatusBadge { objectName: "syncBadge" }
                Loader {
                    active: bar.showInbox
                    visible: active
                    sourceComponent: inboxButton
                }
                Item { implicitWidth: 4; visible: bar.showCreate }
                Loader {
                    active: bar.showCreate
                    visible: active
                    sourceComponent: createButton
                }
                Item { implicitWidth: 8 }
                HomeUserMenu {
                    objectName: "topBarUserMenu"
                    onOpenSettings: key => root.openSettings(key)
                    onCreateAccount: root.createAccount()
                }
            }

            Loader {
                width: parent.width
                active: bar.showSearch
                visible: active
                sourceComponent: bar.boardSearch ? boardField : notesField
            }
            Item { width: 1; height: 8; visible: bar.showSearch }
        }
    }

    Component {
        id: rowBar
        Item {
            id: rowItem
            readonly property var widths: bar.rowWidths

            Binding { target: bar; property: "rowWidth"; value: rowItem.width }
            Binding { target: bar; property: "actionsWidth"; value: actions.implicitWidth }

            implicitHeight: 56

            Item {
                id: titleGroup
                width: rowItem.widths.title
                height: parent.height
                clip: true

                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width

                    WorkspaceSwitcher {
                        id: switcher
                        objectName: "workspaceSwitcher"
                        anchors.verticalCenter: parent.verticalCenter
                        onOpenSettings: key => root.openSettings(key)
                    }
                    Item {
                        visible: bar.hasWorkspace
                        width: 25
                        height: 18
                        anchors.verticalCenter: parent.verticalCenter
                        Rectangle {
                            x: 12
                            width: 1
                            height: 18
                            color: Theme.divider
                        }
                    }
                    UiIcon {
                        objectName: "sectionIcon"
                        anchors.verticalCenter: parent.verticalCenter
                        glyph: bar.sectionIcon
                        size: 18
                        color: bar.sectionIconColor
                    }
                    Item { width: 8; height: 1 }
                    Text {
                        objectName: "sectionTitle"
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.max(0, titleGroup.width - x)
                        text: bar.title
                        elide: Text.ElideRight
                        font: Theme.styled(Theme.titleMedium, { letterSpacing: -0.2 })
                        color: Theme.textPrimary
                    }
                }
            }

            Item {
                id: slot
                objectName: "searchSlot"
                visible: bar.showSearchSlot
                x: titleGroup.width + 16
                width: rowItem.widths.slot
                height: parent.height

                Loader {
                    anchors.verticalCenter: parent.verticalCenter
                    width: rowItem.widths.field
                    active: bar.showSearch
                    sourceComponent: bar.boardSearch ? boardField : notesField
                }
            }

            Row {
                id: actions
                objectName: "actions"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter

                SyncStatusBadge {
                    objectName: "syncBadge"
                    anchors.verticalCenter: parent.verticalCenter
                }
                // Without a step to take back (or forward) the button is inert and dimmed.
                UiGhostIconButton {
                    objectName: "undoButton"
                    anchors.verticalCenter: parent.verticalCenter
                    icon: "\ue2a1"
                    tooltip: Tr.t("undo_tooltip", Tr.isGerman)
                    pressAction: AppState.canUndo ? (() => AppState.undoFromView()) : null
                }
                UiGhostIconButton {
                    objectName: "redoButton"
                    anchors.verticalCenter: parent.verticalCenter
                    icon: "\ue2a0"
                    tooltip: Tr.t("redo_tooltip", Tr.isGerman)
                    pressAction: AppState.canRedo ? (() => AppState.redoFromView()) : null
                }
                Loader {
                    anchors.verticalCenter: parent.verticalCenter
                    active: bar.showInbox
                    sourceComponent: inboxButton
                }
                Item { width: 8; height: 1; visible: bar.showCreate }
                Loader {
                    anchors.verticalCenter: parent.verticalCenter
                    active: bar.showCreate
                    sourceComponent: createButton
                }
            }
        }
    }
}
