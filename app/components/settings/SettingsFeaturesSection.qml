import QtQuick
import QtQuick.Layouts
import Kirt

// The integration switches and the chat bubble. What is on is set up on its own page under
// Integrations; a guest has no SMS or phone-shortcut capture.
SettingsCardFrame {
    id: root

    readonly property SettingsFeaturesModel model: features

    icon: "\ue4fa"
    title: features.texts.settings_features_module_management ?? ""

    SettingsFeaturesModel {
        id: features
        objectName: "featuresModel"
    }

    Text {
        objectName: "featuresDescription"
        Layout.fillWidth: true
        text: features.texts.settings_features_desc ?? ""
        wrapMode: Text.Wrap
        font: Theme.bodySmall
        color: Theme.textMuted
    }

    Column {
        Layout.fillWidth: true

        Repeater {
            model: features.rows

            SettingsFeatureRow {
                id: line
                required property var modelData

                objectName: "feature_" + line.modelData.key
                width: parent.width
                icon: line.modelData.icon
                title: line.modelData.title
                description: line.modelData.description
                checked: line.modelData.on
                first: line.modelData.first
                onToggled: value => features.setOn(line.modelData.key, value)
            }
        }
    }
}
