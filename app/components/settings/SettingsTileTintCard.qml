import QtQuick
import Kirt

// The board's open tiles washed in their project's colour at the top.
SettingsToggleCard {
    id: root

    SettingsDesignModel { id: design }

    icon: "\ue529" // layers
    title: design.texts.settings_tile_tint_title ?? ""
    description: design.texts.settings_tile_tint_desc ?? ""
    checked: design.tileTint
    onFill: design.accentFill
    offFill: design.neutralFill
    onIconColor: design.primaryAccent
    onToggled: (value) => design.setTileTint(value)
}
