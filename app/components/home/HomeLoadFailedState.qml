import QtQuick
import Kirt

// In place of a section whose data this run could not load: which section failed, and that it
// loads by itself once the backend answers again. No button: the tries run on their own.
Item {
    id: root

    property string titleKey

    Column {
        anchors.centerIn: parent
        width: Math.min(440, root.width - 72)
        spacing: 0

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 68
            height: 68
            radius: 34
            color: Theme.alpha(Theme.primaryAccent, 0.12)

            UiIcon {
                anchors.centerIn: parent
                glyph: "\ue08d" // cloud-off
                size: 32
                color: Theme.primaryAccent
            }
        }

        Item { width: 1; height: 24 }

        Text {
            objectName: "loadFailedTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.titleKey === "" ? "" : Tr.t(root.titleKey, Tr.isGerman)
            font: Theme.styled(Theme.titleLarge, { letterSpacing: -0.3 })
            color: Theme.textPrimary
        }

        Item { width: 1; height: 8 }

        Text {
            objectName: "loadFailedHint"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: Tr.t("home_load_failed_offline_hint", Tr.isGerman)
            font: Theme.bodyMedium
            lineHeight: 1.45
            color: Theme.textMuted
        }
    }
}
