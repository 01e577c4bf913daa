import QtQuick
import Kirt

// The effort row: a tap opens a menu of preset durations, a field for other minutes and, when
// an effort is set, "No effort"; the clear mark removes the effort.
UiInlineEditRow {
    id: root

    property DetailPropertiesModel model: DetailPropertiesModel {}
    readonly property alias menu: menu

    objectName: "effortRow"
    icon: "\ue1e0" // timer
    label: Tr.t("create_node_effort", Tr.isGerman)
    value: root.model.effortValue
    placeholder: Tr.t("detail_prop_add", Tr.isGerman)
    tapAction: () => menu.open()
    clearAction: () => root.model.clearEffort()

    function choose(minutes) {
        menu.close();
        root.model.applyEffort(minutes);
    }

    UiPopupMenu {
        id: menu
        objectName: "effortMenu"
        x: 120
        y: root.height
        width: 230
        radius: 8

        Text {
            objectName: "effortExplanation"
            visible: root.model.effortExplained
            width: menu.availableWidth
            // The explanation wraps rather than lose its end in the narrow menu.
            height: Math.max(30, implicitHeight)
            leftPadding: 12
            rightPadding: 12
            topPadding: 4
            bottomPadding: 4
            verticalAlignment: Text.AlignVCenter
            text: Tr.t("detail_effort_value_effort_node_alone", Tr.isGerman)
            wrapMode: Text.Wrap
            font: Theme.bodySmall
            color: Theme.textMuted
        }

        Repeater {
            model: root.model.effortPresetEntries
            UiMenuEntry {
                required property var modelData
                objectName: "effortPreset" + modelData.minutes
                height: 34
                onClicked: root.choose(modelData.minutes)
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData.label
                    font: Theme.styled(Theme.labelMedium, { weight: modelData.checked ? 600 : 500 })
                    color: Theme.textPrimary
                }
                UiIcon {
                    objectName: "effortPresetCheck"
                    visible: modelData.checked
                    x: menu.availableWidth - 24 - 16
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: "\ue06c" // check
                    size: 16
                    color: Theme.primaryAccent
                }
            }
        }

        Item {
            width: menu.availableWidth
            height: 8
            Rectangle { anchors.centerIn: parent; width: parent.width - 16; height: 1; color: Theme.divider }
        }

        Loader {
            width: menu.availableWidth
            // Made afresh on every opening, filled with the effort as it is then.
            active: menu.visible
            sourceComponent: DetailEffortCustomEntry {
                objectName: "effortCustomEntry"
                initial: root.model.effortCustomInitial
                read: text => root.model.customEffort(text)
                onSubmitted: minutes => root.choose(minutes)
            }
        }

        UiMenuEntry {
            objectName: "effortNone"
            visible: root.model.effortNoneShown
            height: 34
            onClicked: root.choose(0)
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: Tr.t("detail_effort_none", Tr.isGerman)
                font: Theme.labelMedium
                color: Theme.textMuted
            }
        }
    }
}
