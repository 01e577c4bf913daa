import QtQuick
import QtQuick.Layouts
import Kirt

// The export card: with more than one workspace the scope, then one row per file format, the
// promise that no account credentials leave, and the result line.
SettingsCardFrame {
    id: root

    icon: "\ue0b2" // download
    title: Tr.t("settings_export_title", Tr.isGerman)

    SettingsExportCardModel { id: exporter }

    // One format: its icon, its name over what it holds, and an arrow. Dimmed and deaf to taps
    // while an export runs.
    component FormatRow: UiHoverSurface {
        id: row

        property string glyph
        property string title
        property string description
        property bool disabled: false

        Layout.fillWidth: true
        radius: Theme.radiusControl
        horizontalPadding: 14
        verticalPadding: 12
        alignment: Qt.AlignLeft | Qt.AlignVCenter
        enabled: !row.disabled
        opacity: row.disabled ? 0.5 : 1

        background: Rectangle {
            radius: Theme.radiusControl
            color: row.hovered ? Theme.hoverFill : "transparent"
            border.width: row.visualFocus ? 1.5 : 1
            border.color: row.visualFocus ? Theme.primaryAccent : Theme.divider
        }

        RowLayout {
            width: row.availableWidth
            spacing: 12

            UiIcon {
                glyph: row.glyph
                size: 20
                color: Theme.primaryAccent
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    Layout.fillWidth: true
                    text: row.title
                    elide: Text.ElideRight
                    font: Theme.styled(Theme.bodyMedium, { weight: 600 })
                    color: Theme.textPrimary
                }
                Text {
                    Layout.fillWidth: true
                    text: row.description
                    wrapMode: Text.Wrap
                    font: Theme.bodySmall
                    color: Theme.textMuted
                }
            }
            UiIcon {
                glyph: "\ue06f" // chevron-right
                size: 16
                color: Theme.textMuted
            }
        }
    }

    RowLayout {
        objectName: "exportScope"
        Layout.fillWidth: true
        visible: exporter.scopeShown
        spacing: 8

        Text {
            text: Tr.t("settings_export_scope", Tr.isGerman)
            font: Theme.styled(Theme.labelMedium, { weight: 600 })
            color: Theme.textMuted
        }
        UiPillButton {
            objectName: "scopeCurrent"
            label: Tr.t("settings_export_current_workspace", Tr.isGerman)
            selected: !exporter.allWorkspaces
            tapAction: () => exporter.allWorkspaces = false
        }
        UiPillButton {
            objectName: "scopeAll"
            label: Tr.t("settings_export_all_workspaces", Tr.isGerman)
            selected: exporter.allWorkspaces
            tapAction: () => exporter.allWorkspaces = true
        }
        Item { Layout.fillWidth: true }
    }

    Repeater {
        model: exporter.formats

        FormatRow {
            required property var modelData

            objectName: "format_" + modelData.key
            glyph: modelData.icon
            title: modelData.title
            description: modelData.description
            disabled: exporter.busy
            tapAction: () => exporter.exportFormat(modelData.key)
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        UiIcon {
            Layout.alignment: Qt.AlignTop
            glyph: "\ue10b" // lock
            size: 14
            color: Theme.textMuted
        }
        Text {
            Layout.fillWidth: true
            text: Tr.t("settings_export_no_credentials", Tr.isGerman)
            wrapMode: Text.Wrap
            font: Theme.bodySmall
            color: Theme.textMuted
        }
    }

    Text {
        objectName: "exportMessage"
        Layout.fillWidth: true
        visible: exporter.message.length > 0
        text: exporter.message
        wrapMode: Text.Wrap
        font: Theme.styled(Theme.bodyMedium, { weight: 500 })
        color: exporter.messageColor
    }
}
