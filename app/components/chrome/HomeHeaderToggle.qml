import QtQuick
import Kirt

// A toggle of the board header as its model describes it.
UiBarToggle {
    id: root

    property var spec: ({})
    property bool withTooltip: true

    signal toggled(string id)

    objectName: "toggle_" + (root.spec.id || "")
    icon: root.spec.icon || ""
    label: root.spec.label || ""
    active: !!root.spec.active
    count: root.spec.count || 0
    showSwitch: !!root.spec.showSwitch
    tooltip: root.withTooltip ? (root.spec.tooltip || "") : ""
    tapAction: () => root.toggled(root.spec.id)
}
