import QtQuick
import Kirt

// The board's filters in the compact layout: the facet switch with the list's sort menu, the
// list's status segments across the width, then a scrolling row of the project and tag
// filters and the in-progress toggle.
Column {
    id: root

    property var header: null

    signal openSettings(string key)

    topPadding: 8
    bottomPadding: 8
    spacing: 8

    Row {
        width: root.width
        spacing: 4
        HomeCanvasSwitcher {
            objectName: "compactFacets"
            width: root.width - sortMenu.width - 4
            compact: true
            segments: root.header ? root.header.facets : []
            onChosen: value => root.header.activate(value)
        }
        TaskListSortMenu {
            id: sortMenu
            objectName: "compactSortMenu"
        }
    }

    TaskListStatusSegments {
        objectName: "compactSegments"
        width: root.width
        expand: true
    }

    Flickable {
        width: root.width
        height: 32
        contentWidth: filters.implicitWidth
        flickableDirection: Flickable.HorizontalFlick
        clip: true

        Row {
            id: filters
            spacing: 0
            HomeProjectFilterSwitcher {
                showTooltip: false
                onOpenSettings: key => root.openSettings(key)
            }
            HomeTagFilterSwitcher {
                showTooltip: false
                onOpenSettings: key => root.openSettings(key)
            }
            HomeHeaderToggle {
                spec: root.header ? root.header.progressToggle : ({})
                withTooltip: false
                onToggled: id => root.header.activate(id)
            }
        }
    }
}
