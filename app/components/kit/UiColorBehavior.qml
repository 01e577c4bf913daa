import QtQuick
import Kirt

// A colour that moves to its new value over a short time (a hover, a selection). During a change
// of theme every colour already moves with the theme, step by step: an animation of its own would
// start again at each step and arrive late, after the rest of the screen, so it stands aside then.
Behavior {
    id: behavior

    property int duration: Theme.hoverMs
    property int easingType: Easing.Linear

    enabled: !Theme.transitioning

    ColorAnimation {
        duration: behavior.duration
        easing.type: behavior.easingType
    }
}
