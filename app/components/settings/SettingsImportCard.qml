import QtQuick
import QtQuick.Layouts
import Kirt

// The import card: what it takes, one button that picks the file, and the result line.
SettingsCardFrame {
    id: root

    icon: "\ue32a" // file-up
    title: Tr.t("import_title", Tr.isGerman)

    SettingsImportCardModel { id: importer }

    Text {
        Layout.fillWidth: true
        text: Tr.t("import_description", Tr.isGerman)
        wrapMode: Text.Wrap
        font: Theme.bodyMedium
        color: Theme.textSecondary
    }
    Text {
        objectName: "importFormats"
        Layout.fillWidth: true
        text: Tr.t("import_formats", Tr.isGerman)
        wrapMode: Text.Wrap
        lineHeight: 1.25
        font: Theme.bodySmall
        color: Theme.textMuted
    }
    UiOutlinedButton {
        objectName: "importButton"
        label: importer.buttonLabel
        leadingIcon: "\ue247" // folder-open
        spinning: importer.busy
        enabled: !importer.busy
        tapAction: () => importer.runImport()
    }
    Text {
        objectName: "importMessage"
        Layout.fillWidth: true
        visible: importer.message.length > 0
        text: importer.message
        wrapMode: Text.Wrap
        font: Theme.styled(Theme.bodyMedium, { weight: 500 })
        color: importer.messageColor
    }
}
