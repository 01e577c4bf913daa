import QtQuick
import QtQuick.Layouts
import QtQuick.Shapes
import Kirt

// The screen of a signed-in user: one main section at a time with the top bar above it, the
// section rail beside it or, below 720 px, the bottom bar under it, over the page's glow.
FocusScope {
    id: root

    focus: true

    // The windows and hosts that no start shows are made once the first frame of the page is on
    // screen, so it waits for none of them; anything that asks for one sooner makes them at once.
    // They wait for the frame's swap, not for its start: the first frame holds this thread until
    // it is drawn, and work queued at its start would only hold back what waits for that frame.
    property bool drawn: false
    Connections {
        target: home
        function onFirstFrameShown() {
            root.markDrawn()
        }
    }
    function markDrawn() {
        root.drawn = true;
    }

    function openGuestAccount() {
        root.drawn = true;
        guestAccount.item.open();
    }

    HomePageModel {
        id: home
        objectName: "homeModel"
        pageWidth: root.width
    }

    Component.onCompleted: {
        root.forceActiveFocus()
        home.pageShown(root)
    }

    // The mail action of the top bar opens the inbox window over the page.
    Connections {
        target: home
        function onInboxRequested() {
            MailWindows.openInbox(root, () => home.openSettings("email"));
        }
    }

    // A new note made outside the notes section opens in the note window.
    Connections {
        target: home
        function onNoteEditorRequested(nodeId) {
            NoteWindows.openNote(root, nodeId);
        }
    }

    UiModalBackdrop {
        anchors.fill: parent

        Item {
            objectName: "surface"
            anchors.fill: parent

            Rectangle {
                anchors.fill: parent
                color: Theme.page
            }

            Shape {
                objectName: "glow"
                anchors.fill: parent
                visible: home.hasGlow

                ShapePath {
                    strokeWidth: -1
                    startX: 0
                    startY: 0
                    fillGradient: RadialGradient {
                        centerX: root.width * (1 + home.glowCenterX) / 2
                        centerY: root.height * (1 + home.glowCenterY) / 2
                        centerRadius: Math.min(root.width, root.height) * home.glowRadius
                        focalX: centerX
                        focalY: centerY
                        GradientStop { position: home.glowPositions[0]; color: home.glowColors[0] }
                        GradientStop { position: home.glowPositions[1]; color: home.glowColors[1] }
                        GradientStop { position: home.glowPositions[2]; color: home.glowColors[2] }
                        GradientStop { position: home.glowPositions[3]; color: home.glowColors[3] }
                    }
                    PathLine { x: root.width; y: 0 }
                    PathLine { x: root.width; y: root.height }
                    PathLine { x: 0; y: root.height }
                    PathLine { x: 0; y: 0 }
                }
            }

            Rectangle {
                objectName: "glowWash"
                anchors.fill: parent
                visible: home.hasGlow
                gradient: Gradient {
                    GradientStop { position: 0; color: home.glowWashColor }
                    GradientStop { position: home.glowWashEnd; color: Theme.alpha(home.glowWashColor, 0) }
                }
            }

            HomeSectionRail {
                id: rail
                objectName: "rail"
                anchors.left: parent.left
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                width: home.showRail ? implicitWidth : 0
                visible: home.showRail
                isDark: home.isDark
                section: home.sectionMode
                boardMode: home.boardMode
                onBoard: home.showBoard()
                onList: home.showList()
                onNotes: home.showNotes()
                onInsights: home.showInsights()
                onDayPlan: home.showDayPlan()
                onOpenSettings: (key) => home.openSettings(key)
                onHelp: home.showHelp()
                onAdmin: home.showAdmin()
                onCreateAccount: root.openGuestAccount()
            }

            ColumnLayout {
                anchors.left: rail.right
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                spacing: 0

                PhoneTaskChromeVisibility {
                    objectName: "chrome"
                    Layout.fillWidth: true
                    hiding: home.chromeHidesForSelection

                    Column {
                        HomeTopBar {
                            objectName: "topBar"
                            width: parent.width
                            visible: home.showTopBar
                            section: home.section
                            boardMode: home.boardMode
                            notesQuery: home.notesQuery
                            onOpenSettings: (key) => home.openSettings(key)
                            onOpenInbox: home.openInbox()
                            onQuickCapture: home.openQuickCapture(true)
                            onCreateNode: home.openCreateForm()
                            onNewNote: home.newNote()
                            onNotesSearchEdited: (text) => home.setNotesQuery(text)
                            onCreateAccount: root.openGuestAccount()
                        }
                        GuestModeBanner {
                            objectName: "guestModeBanner"
                            width: parent.width
                            onCreateAccount: root.openGuestAccount()
                        }
                        // The board's bar: made the first time the board is shown and kept from
                        // then on, so that a start in another section makes none of it.
                        HomeSectionLoader {
                            id: sectionHeader
                            width: parent.width
                            visible: home.showSectionHeader
                            wanted: home.showSectionHeader
                            keep: true
                            early: true
                            address: "qrc:/qt/qml/Kirt/components/chrome/HomeSectionHeader.qml"
                            initial: ({ objectName: "sectionHeader", boardViewMode: home.boardMode,
                                        showCompleted: home.showCompletedPanel })
                            onMade: (header) => {
                                header.boardViewMode = Qt.binding(() => home.boardMode);
                                header.showCompleted = Qt.binding(() => home.showCompletedPanel);
                            }
                            Connections {
                                target: sectionHeader.item
                                function onToggleCompleted() { home.toggleCompletedPanel() }
                                function onOpenSettings(key) { home.openSettings(key) }
                            }
                        }
                    }
                }

                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    // A section without data of this run gives way to the load failure, so that it
                    // never shows an empty day or board as if that were the user's.
                    HomeLoadFailedState {
                        objectName: "loadFailedState"
                        anchors.fill: parent
                        visible: home.loadFailureKey !== ""
                        titleKey: home.loadFailureKey
                    }

                    StackLayout {
                        objectName: "sections"
                        anchors.fill: parent
                        visible: home.loadFailureKey === ""
                        currentIndex: home.sectionIndex

                        // Made the first time the board is shown, and kept with its places from then on.
                        HomeSectionLoader {
                            id: boardSection
                            objectName: "section_canvas"
                            wanted: home.section === "canvas"
                            keep: true
                            address: "qrc:/qt/qml/Kirt/components/board/HomeBoardArea.qml"
                            initial: ({ objectName: "boardArea", boardViewMode: home.boardMode,
                                        showCompleted: home.showCompletedPanel })
                            onMade: (area) => {
                                area.boardViewMode = Qt.binding(() => home.boardMode);
                                area.showCompleted = Qt.binding(() => home.showCompletedPanel);
                            }
                            Connections {
                                target: boardSection.item
                                function onCloseCompleted() { home.closeCompletedPanel() }
                                function onZoom(nodeId) { home.openZoom(nodeId) }
                                function onCreateNode() { home.openCreateForm() }
                            }
                        }
                        // Made while shown: its 30 s refresh runs only while the plan is in view. At a
                        // start it comes after the page's first frame, which then waits only for the
                        // bars around it; its types are read beside that frame, and its rows wait for
                        // the board's load in any case.
                        HomeSectionLoader {
                            id: bandSection
                            objectName: "section_band"
                            wanted: home.section === "band" && root.drawn
                            early: home.section === "band"
                            address: "qrc:/qt/qml/Kirt/components/daily_plan/DailyBandSection.qml"
                            Connections {
                                target: bandSection.item
                                function onOpenZoom(nodeId) { home.openZoom(nodeId) }
                            }
                        }
                        // Made while shown: coming back starts at all notes without a note open.
                        HomeSectionLoader {
                            id: notesSection
                            objectName: "section_notes"
                            wanted: home.section === "notes"
                            address: "qrc:/qt/qml/Kirt/components/notes/NotesStudioSection.qml"
                            initial: ({ searchQuery: home.notesQuery, newNoteRequest: home.noteCreateRequest })
                            onMade: (notes) => {
                                notes.searchQuery = Qt.binding(() => home.notesQuery);
                                notes.newNoteRequest = Qt.binding(() => home.noteCreateRequest);
                            }
                            Connections {
                                target: notesSection.item
                                function onOpenTask(nodeId) { home.openNodeOnBoard(nodeId) }
                            }
                        }
                        // Made while shown: its figures cost nothing at start or while elsewhere.
                        HomeSectionLoader {
                            id: velocitySection
                            objectName: "section_velocity"
                            wanted: home.section === "velocity"
                            address: "qrc:/qt/qml/Kirt/components/velocity/VelocitySection.qml"
                            Connections {
                                target: velocitySection.item
                                function onOpenTask(nodeId) { home.openNodeOnBoard(nodeId) }
                            }
                        }
                        // Made afresh each time settings open, so a narrow window starts on the list.
                        HomeSectionLoader {
                            id: settingsSection
                            objectName: "section_settings"
                            wanted: home.section === "settings"
                            address: "qrc:/qt/qml/Kirt/components/settings/SettingsSection.qml"
                            initial: ({ section: home.settingsSection })
                            onMade: (settings) => settings.section = Qt.binding(() => home.settingsSection)
                            Connections {
                                target: settingsSection.item
                                function onSectionPicked(key) { home.settingsPageChanged(key) }
                                function onCreateAccount() { root.openGuestAccount() }
                            }
                        }
                        // Made afresh each time help opens, so it starts on the hub.
                        HomeSectionLoader {
                            objectName: "section_help"
                            wanted: home.section === "help"
                            address: "qrc:/qt/qml/Kirt/components/help/HelpSection.qml"
                            initial: ({ objectName: "helpSection" })
                        }
                        // Made while shown: leaving the console and coming back loads it afresh.
                        HomeSectionLoader {
                            objectName: "section_admin"
                            wanted: home.section === "admin"
                            address: "qrc:/qt/qml/Kirt/components/admin/AdminDashboardSection.qml"
                        }
                    }
                }

                Item {
                    Layout.fillWidth: true
                    visible: home.showBottomNav
                    implicitHeight: bottomNavHolder.visible ? bottomNavHolder.implicitHeight : 0

                    PhoneTaskChromeVisibility {
                        id: bottomNavHolder
                        objectName: "bottomNavHolder"
                        anchors.fill: parent
                        hiding: home.chromeHidesForSelection

                        // Made only while the window is narrow enough to show it; a page still
                        // without its size shows no bar.
                        Loader {
                            active: home.showBottomNav && root.width > 0
                            sourceComponent: HomeBottomNav {
                                objectName: "bottomNav"
                                section: home.section
                                onList: home.showList()
                                onNotes: home.showNotes()
                                onInsights: home.showInsights()
                                onDayPlan: home.showDayPlan()
                                onOpenSettings: (key) => home.openSettings(key)
                                onHelp: home.showHelp()
                            }
                        }
                    }
                }
            }

            Item {
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 24
                width: bubbleHolder.implicitWidth
                height: bubbleHolder.implicitHeight
                visible: home.showChatBubble

                PhoneTaskChromeVisibility {
                    id: bubbleHolder
                    objectName: "chatBubbleHolder"
                    anchors.fill: parent
                    hiding: home.bubbleHidesForSelection

                    ChatBubbleButton { objectName: "chatBubble" }
                }
            }
        }
    }

    // The questions and dialogs of completing, partly finishing and postponing work.
    Loader {
        anchors.fill: parent
        active: root.drawn
        source: "qrc:/qt/qml/Kirt/components/dialogs/CompletionDialogHost.qml"
        onLoaded: item.objectName = "completionDialogs"
    }

    // The preview window of file items, and outside pages shown inside the app, such as the
    // feedback board. Neither brings the web engine before it shows a first page.
    Loader {
        active: root.drawn
        source: "qrc:/qt/qml/Kirt/components/files/FilePreviewHost.qml"
        onLoaded: item.objectName = "filePreview"
    }
    Loader {
        active: root.drawn
        source: "qrc:/qt/qml/Kirt/components/web/DesktopWebViewDialog.qml"
        onLoaded: item.objectName = "webViewDialog"
    }

    // A guest's one-time offer of an account, and the dialogs that turn the guest into one.
    Loader {
        id: guestSavePrompt
        z: 90
        width: Math.min(560, root.width - 48)
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        active: root.drawn
        source: "qrc:/qt/qml/Kirt/components/guest/GuestSavePrompt.qml"
        onLoaded: item.objectName = "guestSavePrompt"
        Connections {
            target: guestSavePrompt.item
            function onCreateAccount() { root.openGuestAccount() }
        }
    }
    Loader {
        id: guestAccount
        active: root.drawn
        source: "qrc:/qt/qml/Kirt/components/guest/GuestAccountDialog.qml"
        onLoaded: item.objectName = "guestAccountDialog"
    }
    Loader {
        id: guestPassword
        active: root.drawn
        Component.onCompleted: guestPassword.setSource("qrc:/qt/qml/Kirt/components/guest/GuestAccountDialog.qml",
                                                       { objectName: "guestPasswordDialog", passwordMode: true })
    }
    // The first-run dialog of a new account.
    Loader {
        id: onboardingDialog
        active: root.drawn
        source: "qrc:/qt/qml/Kirt/components/onboarding/OnboardingDialog.qml"
        onLoaded: item.objectName = "onboardingDialog"
        Connections {
            target: onboardingDialog.item
            function onClosed() { home.onboardingClosed() }
        }
    }
    // The operators' announcement and the notice of a newer desktop version, as the start-up
    // checks ask for them; a required update's notice comes back whenever it closes.
    Loader {
        id: announcementDialog
        active: root.drawn
        source: "qrc:/qt/qml/Kirt/components/notices/AnnouncementDialog.qml"
        onLoaded: item.objectName = "announcementDialog"
    }
    Loader {
        id: desktopUpdateDialog
        active: root.drawn
        source: "qrc:/qt/qml/Kirt/components/notices/DesktopUpdateDialog.qml"
        onLoaded: item.objectName = "desktopUpdateDialog"
        Connections {
            target: desktopUpdateDialog.item
            function onFinished() { home.desktopUpdateClosed() }
        }
    }
    Connections {
        target: home
        function onAnnouncementRequested(announcementId) {
            root.drawn = true;
            announcementDialog.item.openWith(home.announcementRow());
        }
        function onDesktopUpdateRequested(isRequired, current, latest, minimum, downloadUrl) {
            root.drawn = true;
            desktopUpdateDialog.item.openWith(isRequired, current, latest, minimum, downloadUrl);
        }
    }
    Connections {
        target: home
        function onGuestPasswordRequested() {
            root.drawn = true;
            guestPassword.item.open();
        }
        function onOnboardingRequested() {
            root.drawn = true;
            onboardingDialog.item.open();
        }
    }

    // The create window, made afresh for every opening so its draft and drag start anew. It
    // continues a draft that quick capture handed over. Both windows are made by their address,
    // so that the page loads their types only when one first opens.
    Loader {
        id: createWindow
        objectName: "createWindow"
        function openWith(draft) {
            createWindow.source = "";
            createWindow.setSource("qrc:/qt/qml/Kirt/components/create/CreateNodeModal.qml", {
                objectName: "createNodeModal",
                initialDraft: draft,
                createAction: node => home.addCreatedNode(node),
                switchToQuickCaptureAction: draft => home.handFormDraftToQuickCapture(draft)
            });
        }
        onLoaded: createWindow.item.open()
        Connections {
            target: createWindow.item
            function onClosed() { Qt.callLater(() => { createWindow.source = ""; }) }
        }
    }
    // The quick capture window, made afresh for every opening. It continues a draft that the
    // create form handed over, and hands its own line to the form the same way.
    Loader {
        id: quickCaptureWindow
        objectName: "quickCaptureWindow"
        function openWith(draft) {
            quickCaptureWindow.source = "";
            quickCaptureWindow.setSource("qrc:/qt/qml/Kirt/components/capture/QuickCaptureModal.qml", {
                objectName: "quickCaptureModal",
                initialDraft: draft,
                createAction: node => home.addCreatedNode(node),
                switchToFormAction: draft => home.handQuickCaptureDraftToForm(draft)
            });
        }
        onLoaded: quickCaptureWindow.item.open()
        Connections {
            target: quickCaptureWindow.item
            function onClosed() {
                home.quickCaptureClosed();
                Qt.callLater(() => { quickCaptureWindow.source = ""; });
            }
        }
    }
    Connections {
        target: home
        function onQuickCaptureRequested() {
            quickCaptureWindow.openWith(home.takeHandedDraft());
        }
        function onCreateFormRequested() {
            createWindow.openWith(home.takeHandedDraft());
        }
    }
}
