import QtQuick
import Kirt

// The panel's property rows: the address of a link, work on, deadline, reminder, effort and
// repeat, with the series hint below. At most one row's editor is open, held by the panel.
Column {
    id: root

    // The panel hands down its own model; alone, the view shows an empty one.
    property DetailSidebarModel panel: DetailSidebarModel {}
    readonly property DetailPropertiesModel model: properties

    spacing: 0

    DetailPropertiesModel {
        id: properties
        objectName: "propertiesModel"
        nodeId: root.panel.nodeId
        onWorkOnDatePicked: root.panel.showEditor("work")
    }

    DetailSectionHeader { text: Tr.t("create_node_properties", Tr.isGerman); color: root.panel.mutedColor }

    DetailAddressRow {
        visible: root.panel.showAddressRow
        width: root.width
        model: root.panel
    }

    UiInlineEditRow {
        objectName: "workOnRow"
        width: root.width
        icon: "\ue2b9" // calendar_days
        label: Tr.t("detail_prop_work_on", Tr.isGerman)
        value: properties.workOnValue
        placeholder: Tr.t("detail_prop_add", Tr.isGerman)
        open: root.panel.openEditor === "work"
        // Without a date the tap picks one first; an open editor always closes.
        tapAction: () => {
            if (root.panel.openEditor === "work" || properties.hasWorkOnDate)
                root.panel.toggleEditor("work");
            else
                properties.pickWorkOnDate();
        }
        clearAction: () => {
            root.panel.hideEditor("work");
            properties.clearWorkOnDate();
        }
        editor: DetailWorkOnDateEditor { model: properties }
    }

    UiInlineEditRow {
        objectName: "deadlineRow"
        width: root.width
        icon: "\ue0d1" // flag
        label: Tr.t("create_node_deadline_2", Tr.isGerman)
        value: properties.deadlineValue
        valueColor: properties.deadlineColor
        placeholder: Tr.t("detail_prop_add", Tr.isGerman)
        tapAction: () => properties.pickDeadline()
        clearAction: () => properties.clearDeadline()
    }

    UiInlineEditRow {
        objectName: "reminderRow"
        visible: properties.showReminderRow
        width: root.width
        icon: "\ue059" // bell
        label: Tr.t("detail_reminder", Tr.isGerman)
        value: properties.reminderValue
        placeholder: Tr.t("detail_prop_add", Tr.isGerman)
        open: root.panel.openEditor === "reminder"
        tapAction: () => root.panel.toggleEditor("reminder")
        editor: DetailReminderEditor { model: properties }
    }

    DetailEffortMenuRow {
        width: root.width
        model: properties
    }

    UiInlineEditRow {
        objectName: "repeatRow"
        width: root.width
        icon: "\ue146" // repeat
        label: Tr.t("detail_repeat", Tr.isGerman)
        value: properties.repeatValue
        placeholder: Tr.t("detail_prop_add", Tr.isGerman)
        open: root.panel.openEditor === "repeat"
        tapAction: () => root.panel.toggleEditor("repeat")
        editor: DetailRecurrenceEditor { model: properties }
    }

    DetailSeriesRuleHint {
        objectName: "seriesHint"
        width: root.width
        model: properties
    }
}
