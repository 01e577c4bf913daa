import QtQuick
import Kirt

// The thin line between sections, inset 4 px at each end.
Item {
    id: root

    implicitWidth: 200
    implicitHeight: 1

    Rectangle {
        x: 4
        width: Math.max(0, root.width - 8)
        height: 1
        color: Theme.alpha(Theme.textMuted, Theme.isDarkMode ? 0.16 : 0.12)
    }
}
