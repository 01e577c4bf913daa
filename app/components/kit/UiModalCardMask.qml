import QtQuick
import Qt5Compat.GraphicalEffects
import Kirt

// Keeps a modal card's content inside its rounded corners. Made from its address when a card is
// made, so the graphical effects stay out of views without dialogs.
OpacityMask {
    id: root
    maskSource: Rectangle { width: root.width; height: root.height; radius: Theme.radiusModal }
}
