import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The bubble of the current one-time hint. A new hint slides in and fades in; a hint that stays
// does not slide again; a cleared hint vanishes at once. Its x dismisses the hint, and a hint
// that waited behind it then slides in.
Item {
    id: root

    readonly property string hintKey: AppState.activeHint
    property string shownKey: ""
    property real progress: 0

    function follow() {
        if (root.hintKey.length === 0) {
            slide.stop();
            root.shownKey = "";
            root.progress = 0;
            return;
        }
        if (root.hintKey !== root.shownKey) {
            root.shownKey = root.hintKey;
            slide.restart();
        }
    }

    onHintKeyChanged: root.follow()
    Component.onCompleted: root.follow()

    visible: root.shownKey.length > 0
    implicitWidth: card.width
    implicitHeight: card.height
    width: card.width
    height: card.height

    NumberAnimation {
        id: slide
        target: root
        property: "progress"
        from: 0
        to: 1
        duration: 420
    }

    Rectangle {
        id: card
        objectName: "hintCard"
        // Slides up from 60 % of its height below its place, overshooting a little on arrival.
        y: card.height * 0.6 * (1 - root.easedProgress)
        opacity: root.progress
        width: Math.min(440, content.implicitWidth + 12 + 8 + 5)
        height: content.implicitHeight + 24
        radius: Theme.radiusCard
        color: Theme.card
        border.width: 1.4
        border.color: Theme.alpha(Theme.primaryAccent, 0.65)

        // Beneath the card, moving and fading with it.
        UiShadow {
            z: -1
            anchors.fill: parent
            radius: card.radius
            color: Theme.overlayShadow.color
            offsetY: Theme.overlayShadow.offsetY
            blur: Theme.overlayShadow.blur
        }

        // The accent stripe along the left edge, rounded with the card's left corners.
        Item {
            width: 5
            height: card.height
            clip: true
            Rectangle { width: 5 + Theme.radiusCard; height: card.height; radius: Theme.radiusCard; color: Theme.primaryAccent }
        }

        Row {
            id: content
            x: 5 + 12
            y: 12
            spacing: 0

            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 32
                height: 32
                radius: 16
                color: Theme.alpha(Theme.primaryAccent, 0.16)
                UiIcon { anchors.centerIn: parent; glyph: "\ue1c2"; size: 16; color: Theme.primaryAccent } // lightbulb
            }
            Item { width: 12; height: 1 }
            Text {
                id: hintText
                objectName: "hintText"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, 440 - 5 - 12 - 8 - 32 - 12 - 8 - 30)
                text: UiKitRules.hintText(root.shownKey, Tr.isGerman, AppState.quickCaptureShortcut)
                wrapMode: Text.Wrap
                lineHeight: 1.45
                font: Theme.styled(Theme.titleSmall, { weight: 500 })
                color: Theme.textPrimary
            }
            Item { width: 8; height: 1 }
            UiHoverIconButton {
                objectName: "hintClose"
                anchors.verticalCenter: parent.verticalCenter
                icon: "\ue1b2" // x
                size: 16
                padding: 7
                color: Theme.textMuted
                tapAction: () => AppState.dismissHint(root.shownKey)
            }
        }
    }

    readonly property real easedProgress: {
        // Ease-out with overshoot ("back"), as the bubble's entrance.
        const s = 1.70158;
        const t = root.progress - 1;
        return t * t * ((s + 1) * t + s) + 1;
    }
}
