import QtQuick
import Kirt

// The top bar that switches between quick capture and the full form, with the close button.
// Picking the mode already shown does nothing.
Item {
    id: root

    property bool isQuick: false
    property string formLabel
    property var switchAction: null
    property var closeAction: null

    implicitWidth: track.implicitWidth + close.implicitWidth + 32
    implicitHeight: 48

    UiSegmentedTrack {
        id: track
        objectName: "modeTrack"
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        values: ["quick", "form"]
        labels: [Tr.t("quick_capture", Tr.isGerman), root.formLabel]
        icons: ["\ue1b4", "\ue320"] // zap, file_pen_line
        iconColors: [Theme.primaryAccent, Theme.primaryAccent]
        value: root.isQuick ? "quick" : "form"
        changeAction: value => {
            if (value !== track.value && root.switchAction)
                root.switchAction();
        }
    }

    UiHoverIconButton {
        id: close
        objectName: "close"
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        icon: "\ue1b2" // x
        size: 18
        padding: 6
        color: Theme.textMuted
        semanticLabel: Tr.t("control_close", Tr.isGerman)
        tapAction: () => { if (root.closeAction) root.closeAction(); }
    }
}
