import QtQuick
import Kirt

// The square brand mark in the user's primary colour.
KirtMarkItem {
    id: root

    property real size: 40

    implicitWidth: root.size
    implicitHeight: root.size
    width: root.size
    height: root.size
    color: AppState.primaryColor
}
