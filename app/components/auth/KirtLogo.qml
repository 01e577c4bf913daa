import QtQuick
import Kirt

// The word-mark in the user's primary colour, `size` pixels high.
KirtLogoItem {
    id: root

    property real size: 36

    height: root.size
    width: root.naturalWidth
    implicitHeight: root.size
    implicitWidth: root.naturalWidth
    color: AppState.primaryColor
}
