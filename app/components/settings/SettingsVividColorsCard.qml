import QtQuick
import Kirt

// Vivid colours: accent, kind colours and green at full saturation instead of the calm tint.
SettingsToggleCard {
    id: root

    SettingsDesignModel { id: design }

    icon: "\ue2e6" // paint_bucket
    title: design.texts.settings_vivid_colors_title ?? ""
    description: design.texts.settings_vivid_colors_desc ?? ""
    checked: design.vividColors
    onFill: design.accentFill
    offFill: design.neutralFill
    onIconColor: design.primaryAccent
    onToggled: (value) => design.setVivid(value)
}
