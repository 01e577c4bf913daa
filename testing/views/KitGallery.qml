import QtQuick
import QtQuick.Controls.Basic
import Kirt

// Every control of the kit in its main states, for the screenshots that reviewers look at.
Rectangle {
    id: root
    objectName: "root"

    property var dialogs: []
    function openDialogs() {
        root.dialogs = [ModalFocusObserver.open(adminFrame, root), ModalFocusObserver.open(meeting, root)];
    }

    width: 900
    height: 640
    color: Theme.page

    component Caption: Text {
        font.family: Theme.fontFamily
        font.pixelSize: 11
        font.weight: 500
        color: Theme.textMuted
    }

    UiModalBackdrop {
        objectName: "backdrop"
        anchors.fill: parent

        Column {
            x: 24
            y: 20
            spacing: 14

            Caption { text: "UiHoverSurface: plain · hovered · selected · keyboard focus" }
            Row {
                spacing: 12
                UiHoverSurface { width: 150; height: 36; tapAction: () => {}; Text { text: Tr.t("cancel", Tr.isGerman); color: Theme.textPrimary; font.family: Theme.fontFamily; font.pixelSize: 13 } }
                UiHoverSurface { objectName: "hoverMe"; width: 150; height: 36; tapAction: () => {}; Text { text: "Hover"; color: Theme.textPrimary; font.family: Theme.fontFamily; font.pixelSize: 13 } }
                UiHoverSurface { width: 150; height: 36; selected: true; tapAction: () => {}; Text { text: "Selected"; color: Theme.textPrimary; font.family: Theme.fontFamily; font.pixelSize: 13 } }
                UiHoverSurface { objectName: "focusMe"; width: 150; height: 36; tapAction: () => {}; Text { text: "Focus"; color: Theme.textPrimary; font.family: Theme.fontFamily; font.pixelSize: 13 } }
            }

            Caption { text: "UiHoverIconButton · UiGhostIconButton (on, off) · UiHoverSurfaceIcon" }
            Row {
                spacing: 12
                UiHoverIconButton { icon: "\ue154"; color: Theme.textMuted; tapAction: () => {} }
                UiHoverIconButton { icon: "\ue18e"; color: Theme.textMuted; hoverColor: Theme.danger; size: 14; padding: 4; tapAction: () => {} }
                UiGhostIconButton { icon: "\ue0dc"; tooltip: "Filter"; pressAction: () => {} }
                UiGhostIconButton { icon: "\ue0dc"; tooltip: "Filter" }
                UiHoverSurfaceIcon { iconName: "rocket" }
                UiHoverSurfaceIcon { iconName: "coffee"; selected: true }
                UiHoverSurfaceIcon { iconName: "graduation_cap" }
            }

            Caption { text: "UiPillButton · UiCompactButton (plain, split)" }
            Row {
                spacing: 8
                UiPillButton { label: "Woche"; tapAction: () => {} }
                UiPillButton { label: "Monat"; selected: true; tapAction: () => {} }
                Item { width: 16; height: 1 }
                UiCompactButton { label: "Export"; icon: "\ue0b2"; pressAction: () => {} }
                UiCompactButton { label: "Neu"; icon: "\ue13d"; pressAction: () => {}; menuValues: ["task", "goal"] }
            }

            Caption { text: "UiBarToggle: off · active · count · switch off · switch on" }
            Row {
                spacing: 8
                UiBarToggle { icon: "\ue0dc"; label: "Filter"; tapAction: () => {} }
                UiBarToggle { icon: "\ue0dc"; label: "Filter"; active: true; tapAction: () => {} }
                UiBarToggle { icon: "\ue17f"; label: "Tags"; count: 3; tapAction: () => {} }
                UiBarToggle { icon: "\ue06c"; label: "Done"; showSwitch: true; tapAction: () => {} }
                UiBarToggle { icon: "\ue06c"; label: "Done"; showSwitch: true; active: true; activeColor: Theme.primary; tapAction: () => {} }
            }

            Caption { text: "AdminErrorBanner · UiResponsiveActionRow (wide, narrow) · UiDialogFooter" }
            Row {
                spacing: 16
                Column {
                    spacing: 10
                    AdminErrorBanner { width: 300; error: "Die Verbindung zum Server ist fehlgeschlagen." }
                    Rectangle {
                        width: 300; height: wide.implicitHeight + 16; color: Theme.card; border.color: Theme.divider; radius: 8
                        UiResponsiveActionRow {
                            id: wide
                            x: 8; y: 8; width: 284
                            leading: UiPillButton { label: "Delete"; tapAction: () => {} }
                            actions: [ UiPillButton { label: "Later"; tapAction: () => {} }, UiPillButton { label: "Save"; selected: true; tapAction: () => {} } ]
                        }
                    }
                    UiDialogFooter { width: 300; primaryLabel: "Create"; primaryAction: () => {}; cancelAction: () => {} }
                }
                Rectangle {
                    width: 150; height: narrow.implicitHeight + 16; color: Theme.card; border.color: Theme.divider; radius: 8
                    UiResponsiveActionRow {
                        id: narrow
                        x: 8; y: 8; width: 134
                        leading: UiPillButton { label: "Delete"; tapAction: () => {} }
                        actions: [ UiPillButton { label: "Later"; tapAction: () => {} }, UiPillButton { label: "Save"; selected: true; tapAction: () => {} } ]
                    }
                }
                UiModalCard {
                    wantedWidth: 260
                    maxHeight: 200
                    Column {
                        padding: 20
                        spacing: 6
                        Text { text: "UiModalCard"; font.family: Theme.fontFamily; font.pixelSize: 15; font.weight: 600; color: Theme.textPrimary }
                        Text { text: "Radius 16, modal shadow"; font.family: Theme.fontFamily; font.pixelSize: 13; color: Theme.textMuted }
                    }
                }
            }
        }
    }

    Component {
        id: adminFrame
        AdminDialogFrame {
            title: "Ankündigung"
            subtitle: "Alle Nutzer"
            error: "Speichern fehlgeschlagen."
            frameWidth: 440
            x: 40
            y: 60
            anchors.centerIn: undefined
            leading: UiIcon { glyph: "\ue059"; size: 20; color: Theme.primaryAccent }
            Text { text: "Inhalt des Dialogs"; font.family: Theme.fontFamily; font.pixelSize: 14; color: Theme.textPrimary }
            actions: [ UiPillButton { label: "Save"; selected: true; tapAction: () => {} } ]
        }
    }

    Component {
        id: meeting
        UiDraggableDialog {
            icon: "\ue087"
            title: "Planning meeting"
            subtitle: Text { text: "09:00 – 10:00"; color: Theme.textMuted; font.family: Theme.fontFamily; font.pixelSize: 12 }
            body: Text { text: "Agenda: review the week"; color: Theme.textPrimary; font.family: Theme.fontFamily; font.pixelSize: 14; wrapMode: Text.Wrap }
            leadingAction: UiPillButton { label: "Delete"; tapAction: () => {} }
            actions: [ UiPillButton { label: "Join"; selected: true; tapAction: () => {} } ]
            dragOffset: Qt.point(180, 60)
        }
    }
}
