import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Kirt

// The one host of every dialog of the app: a modal layer over the window's overlay. While it is
// open it counts in ModalFocus.depth, so the screens behind blur and dim; Escape closes it; and
// when it has closed, keyboard focus goes back to the item that had it when it opened. Frames
// (the modal card, the draggable dialog, the operators' frame) are built on it, never on a
// Popup of their own.
Popup {
    id: root

    parent: T.Overlay.overlay
    modal: true
    focus: true
    dim: false
    closePolicy: Popup.CloseOnEscape
    background: Item {}

    Component.onCompleted: ModalFocusObserver.watch(root)
}
