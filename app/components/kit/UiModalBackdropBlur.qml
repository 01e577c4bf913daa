import QtQuick
import Qt5Compat.GraphicalEffects

// The backdrop's blur of the screen behind a dialog, in its own file: the backdrop loads it by
// its address once the screen's first frame is under way, so the graphical effects and their
// shaders stay out of that frame.
GaussianBlur {
    id: root

    // 0 with no dialog open, 1 with one or more.
    property real strength: 0

    objectName: "blur"
    visible: root.strength > 0
    deviation: 6 * root.strength
    radius: Math.ceil(2.5 * 6 * root.strength)
    samples: 2 * Math.ceil(2.5 * 6 * root.strength) + 1
}
