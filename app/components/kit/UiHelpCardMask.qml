import QtQuick
import Qt5Compat.GraphicalEffects
import Kirt

// Keeps a help card's rows (their hover fills) inside its rounded corners. Made from its
// address when a card is made, so the graphical effects stay out of views without help cards.
OpacityMask {
    id: root
    maskSource: Rectangle { width: root.width; height: root.height; radius: Theme.radiusCard }
}
