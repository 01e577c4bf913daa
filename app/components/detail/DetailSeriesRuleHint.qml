import QtQuick
import QtQuick.Controls.Basic
import Kirt

// Below the repeat row of a task that a calendar series rule made: names the rule and opens it.
Item {
    id: root

    property DetailPropertiesModel model: DetailPropertiesModel {}

    implicitWidth: 320
    implicitHeight: root.model.seriesHintShown ? line.height + 4 : 0
    visible: root.model.seriesHintShown

    Row {
        id: line
        y: 4
        x: 8
        width: root.width - 8
        spacing: 8
        UiIcon {
            anchors.verticalCenter: parent.verticalCenter
            glyph: "\ue146" // repeat
            size: 14
            color: root.model.mutedColor
        }
        Text {
            objectName: "seriesHintText"
            anchors.verticalCenter: parent.verticalCenter
            width: line.width - 14 - edit.width - 2 * line.spacing
            text: root.model.seriesHintText
            elide: Text.ElideRight
            maximumLineCount: 1
            font: Theme.bodySmall
            color: root.model.mutedColor
        }
        UiHoverIconButton {
            id: edit
            objectName: "seriesHintEdit"
            anchors.verticalCenter: parent.verticalCenter
            icon: "\ue1f9" // pencil
            size: 14
            padding: 8
            color: root.model.mutedColor
            semanticLabel: Tr.t("calendar_series_rule_edit", Tr.isGerman)
            tapAction: () => root.model.editSeriesRule(edit)
            ToolTip.visible: edit.hovered
            ToolTip.delay: Theme.tooltipDelayMs
            ToolTip.text: Tr.t("calendar_series_rule_edit", Tr.isGerman)
        }
    }
}
