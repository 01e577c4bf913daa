import QtQuick
import QtQuick.Window
import Kirt

// The bar between the top bar and the board: facet switch, project and tag filters, the
// in-progress toggle and, in grid mode, the capacity, compact-tiles and completed toggles.
// The compact layout shows the compact filter bar instead.
Rectangle {
    id: root

    property string boardViewMode: "canvas"
    property bool showCompleted: false

    signal toggleCompleted()
    signal openSettings(string key)

    readonly property alias model: headerModel

    SectionHeaderModel {
        id: headerModel
        boardViewMode: root.boardViewMode
        showCompleted: root.showCompleted
        windowWidth: root.Window.width > 0 ? root.Window.width : root.width
        onToggleCompleted: root.toggleCompleted()
    }

    implicitWidth: 1000
    implicitHeight: content.implicitHeight + (railSlot.active ? railSlot.implicitHeight + 8 : 0) + 1
    color: AppState.frameBgColor

    Loader {
        id: content
        x: headerModel.compactLayout ? 12 : 20
        width: root.width - 2 * x
        sourceComponent: headerModel.compactLayout ? compactBar : wideBar
    }

    // The day's meetings while the calendar is on; the rail keeps itself current.
    Loader {
        id: railSlot
        objectName: "timeRailSlot"
        x: content.x
        y: content.y + content.height
        width: content.width
        active: headerModel.showTimeRail
        visible: active
        sourceComponent: TimeRail {
            id: rail
            objectName: "timeRail"
            // A tapped meeting opens its window; "Add as a task" there adds it as the rail does.
            onMeetingDetailsRequested: request => {
                const meeting = request.meeting;
                MailWindows.openMeeting(rail, request.meetingId, () => {
                    if (rail && rail.model)
                        rail.model.addMeetingAsTask(meeting);
                });
            }
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.divider
    }

    Component {
        id: compactBar
        HomeListFilterBarCompact {
            header: headerModel
            onOpenSettings: key => root.openSettings(key)
        }
    }

    Component {
        id: wideBar
        Item {
            implicitHeight: 48

            Flickable {
                id: scroller
                anchors.left: parent.left
                anchors.right: right.left
                anchors.rightMargin: 12
                height: parent.height
                contentWidth: left.implicitWidth
                flickableDirection: Flickable.HorizontalFlick
                clip: true

                Row {
                    id: left
                    height: parent.height

                    HomeCanvasSwitcher {
                        objectName: "facets"
                        anchors.verticalCenter: parent.verticalCenter
                        segments: headerModel.facets
                        onChosen: value => headerModel.activate(value)
                    }
                    Item { width: 8; height: 1 }
                    HomeProjectFilterSwitcher {
                        anchors.verticalCenter: parent.verticalCenter
                        onOpenSettings: key => root.openSettings(key)
                    }
                    HomeTagFilterSwitcher {
                        anchors.verticalCenter: parent.verticalCenter
                        onOpenSettings: key => root.openSettings(key)
                    }
                    Item { width: 4; height: 1 }
                    HomeHeaderToggle {
                        anchors.verticalCenter: parent.verticalCenter
                        spec: headerModel.progressToggle
                        onToggled: id => headerModel.activate(id)
                    }
                    // In list mode the list's status segments follow a divider.
                    Row {
                        visible: headerModel.listMode
                        anchors.verticalCenter: parent.verticalCenter
                        Item { width: 12; height: 1 }
                        Rectangle { width: 1; height: 18; color: Theme.divider; anchors.verticalCenter: parent.verticalCenter }
                        Item { width: 12; height: 1 }
                        Loader {
                            objectName: "listSegmentsSlot"
                            active: headerModel.listMode
                            anchors.verticalCenter: parent.verticalCenter
                            sourceComponent: TaskListStatusSegments { expand: false }
                        }
                    }
                    Repeater {
                        model: headerModel.leftToggles
                        Row {
                            required property var modelData
                            anchors.verticalCenter: parent.verticalCenter
                            Item { width: 8; height: 1 }
                            HomeHeaderToggle {
                                spec: parent.modelData
                                onToggled: id => headerModel.activate(id)
                            }
                        }
                    }
                }
            }

            Row {
                id: right
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8

                Loader {
                    objectName: "listSortSlot"
                    active: headerModel.listMode
                    visible: active
                    sourceComponent: TaskListSortMenu {}
                }
                Repeater {
                    model: headerModel.rightToggles
                    HomeHeaderToggle {
                        required property var modelData
                        spec: modelData
                        onToggled: id => headerModel.activate(id)
                    }
                }
            }
        }
    }
}
