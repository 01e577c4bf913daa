import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Window
import Kirt

// The shown day's meetings over the hours of the workspace's rail range, with the day switcher,
// the calendar sources, the free and meeting time, the range button and the calendar sync. Wide,
// all of it stands in one row; compact, the controls form a row above the band.
Item {
    id: root

    property real windowWidth: root.Window.width > 0 ? root.Window.width : 1280

    // A meeting block or overflow bar was tapped: the request carries the "meeting" and, for a
    // synced Microsoft 365 or Google event, the "event". The meeting windows answer it.
    signal meetingDetailsRequested(var request)

    readonly property TimeRailModel model: TimeRailModel {
        windowWidth: root.windowWidth
        onMeetingDetailsRequested: request => root.meetingDetailsRequested(request)
    }

    function openRangePicker() {
        rangeLoader.active = true;
    }

    implicitWidth: 900
    implicitHeight: layout.item ? layout.item.implicitHeight : root.model.railHeight

    // The controls stand level with the band, not with the hour labels below it.
    component Controls: Row {
        spacing: 6
        height: root.model.railHeight - root.model.labelHeight - 1

        UiHoverSurface {
            objectName: "previousDay"
            anchors.verticalCenter: parent.verticalCenter
            horizontalPadding: 4
            verticalPadding: 4
            tapAction: () => root.model.previousDay()
            ToolTip.visible: hovered
            ToolTip.delay: Theme.tooltipDelayMs
            ToolTip.text: root.model.previousTooltip
            UiIcon { glyph: "\ue06e"; size: 16; color: Theme.textMuted } // chevron-left
        }
        UiIcon {
            anchors.verticalCenter: parent.verticalCenter
            visible: !root.model.compact
            glyph: "\ue304" // calendar-clock
            size: 14
            color: Theme.primaryAccent
        }
        UiHoverSurface {
            objectName: "dateLabel"
            anchors.verticalCenter: parent.verticalCenter
            width: root.model.dateBoxWidth
            horizontalPadding: 4
            verticalPadding: 4
            tapAction: () => root.model.backToToday()
            Text {
                width: root.model.dateBoxWidth - 8
                text: root.model.dateLabel
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Theme.styled(Theme.labelMedium, { weight: 600 })
                color: Theme.textPrimary
            }
        }
        UiHoverSurface {
            objectName: "nextDay"
            anchors.verticalCenter: parent.verticalCenter
            horizontalPadding: 4
            verticalPadding: 4
            tapAction: () => root.model.nextDay()
            ToolTip.visible: hovered
            ToolTip.delay: Theme.tooltipDelayMs
            ToolTip.text: root.model.nextTooltip
            UiIcon { glyph: "\ue06f"; size: 16; color: Theme.textMuted } // chevron-right
        }
        Repeater {
            model: root.model.badges
            TimeRailSourceBadge {
                required property var modelData
                objectName: "sourceBadge"
                anchors.verticalCenter: parent.verticalCenter
                label: modelData.label
                dotColor: modelData.color
                tooltip: modelData.tooltip
            }
        }
    }

    component Summary: Row {
        spacing: 6
        height: root.model.railHeight - root.model.labelHeight - 1

        Row {
            objectName: "summary"
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8

            HoverHandler { id: summaryHover }
            ToolTip.visible: summaryHover.hovered
            ToolTip.delay: Theme.tooltipDelayMs
            ToolTip.text: root.model.summaryTooltip

            Row {
                spacing: 3
                UiIcon { anchors.verticalCenter: parent.verticalCenter; glyph: "\ue1b4"; size: 12; color: Theme.success } // zap
                Text { objectName: "freeText"; text: root.model.freeText; font: Theme.labelSmall; color: Theme.textMuted }
            }
            Row {
                spacing: 3
                UiIcon { anchors.verticalCenter: parent.verticalCenter; glyph: "\ue087"; size: 12; color: Theme.textMuted } // clock
                Text { objectName: "meetingText"; text: root.model.meetingText; font: Theme.labelSmall; color: Theme.textMuted }
            }
            Row {
                visible: root.model.showPace
                spacing: 3
                UiIcon { anchors.verticalCenter: parent.verticalCenter; glyph: "\ue1bf"; size: 12; color: Theme.textMuted } // gauge
                Text { objectName: "paceText"; text: root.model.paceText; font: Theme.labelSmall; color: Theme.textMuted }
            }
        }
        UiHoverSurface {
            objectName: "rangeButton"
            anchors.verticalCenter: parent.verticalCenter
            horizontalPadding: 6
            verticalPadding: 4
            tapAction: () => root.openRangePicker()
            ToolTip.visible: hovered
            ToolTip.delay: Theme.tooltipDelayMs
            ToolTip.text: root.model.rangeTooltip
            Row {
                spacing: 3
                UiIcon { anchors.verticalCenter: parent.verticalCenter; glyph: "\ue1c6"; size: 12; color: Theme.textMuted } // move-horizontal
                Text { objectName: "rangeLabel"; text: root.model.rangeLabel; font: Theme.labelSmall; color: Theme.textMuted }
            }
        }
        UiHoverSurface {
            objectName: "syncButton"
            anchors.verticalCenter: parent.verticalCenter
            horizontalPadding: 4
            verticalPadding: 4
            tapAction: root.model.syncing ? null : () => root.model.syncCalendars()
            ToolTip.visible: hovered
            ToolTip.delay: Theme.tooltipDelayMs
            ToolTip.text: root.model.syncTooltip
            Item {
                implicitWidth: 14
                implicitHeight: 14
                UiIcon {
                    anchors.centerIn: parent
                    visible: !root.model.syncing
                    glyph: "\ue145" // refresh-cw
                    size: 14
                    color: Theme.textMuted
                }
                UiProgressRingPainter {
                    objectName: "syncRing"
                    anchors.centerIn: parent
                    visible: root.model.syncing
                    width: 12
                    height: 12
                    progress: 0.3
                    arcColor: Theme.primaryAccent
                    trackColor: Theme.alpha(Theme.primaryAccent, 0.15)
                    tickColor: Theme.alpha(Theme.primaryAccent, 0)
                    RotationAnimator on rotation {
                        running: root.model.syncing
                        from: 0
                        to: 360
                        duration: 900
                        loops: Animation.Infinite
                    }
                }
            }
        }
    }

    component Band: Item {
        TimeRailPainter {
            objectName: "railPainter"
            anchors.fill: parent
            model: root.model
            onWidthChanged: root.model.bandWidth = width
            Component.onCompleted: root.model.bandWidth = width
        }
        MouseArea {
            id: bandMouse
            objectName: "railBand"
            anchors.fill: parent
            hoverEnabled: true
            property string tip: ""
            cursorShape: bandMouse.tip.length > 0 ? Qt.PointingHandCursor : Qt.ArrowCursor
            onPositionChanged: mouse => bandMouse.tip = root.model.tooltipAt(mouse.x, mouse.y)
            onExited: bandMouse.tip = ""
            onClicked: mouse => root.model.tapAt(mouse.x, mouse.y)
            ToolTip.visible: bandMouse.containsMouse && bandMouse.tip.length > 0
            ToolTip.delay: Theme.tooltipDelayMs
            ToolTip.text: bandMouse.tip
        }
    }

    Loader {
        id: layout
        width: root.width
        sourceComponent: root.model.compact ? compactRail : wideRail
    }

    Component {
        id: wideRail
        Row {
            objectName: "wideRail"
            height: root.model.railHeight
            spacing: 12

            Controls { id: wideControls }
            Band {
                width: Math.max(0, layout.width - wideControls.width - wideSummary.width - 24)
                height: root.model.railHeight
            }
            Summary { id: wideSummary }
        }
    }

    Component {
        id: compactRail
        Column {
            objectName: "compactRail"
            spacing: 6

            Item {
                id: compactTop
                width: layout.width
                height: compactSummary.height

                Flickable {
                    anchors.left: parent.left
                    anchors.right: compactSummary.left
                    anchors.rightMargin: 8
                    height: parent.height
                    contentWidth: compactControls.width
                    flickableDirection: Flickable.HorizontalFlick
                    clip: true
                    Controls { id: compactControls }
                }
                Summary {
                    id: compactSummary
                    anchors.right: parent.right
                }
            }
            Band {
                width: layout.width
                height: root.model.railHeight
            }
        }
    }

    Loader {
        id: rangeLoader
        active: false
        sourceComponent: TimeRailRangeModal {
            objectName: "rangeModal"
            shown: true
            // Unloaded on the next turn, so the window is not torn down inside its own handler.
            onDismissed: {
                shown = false;
                Qt.callLater(() => rangeLoader.active = false);
            }
        }
    }
}
