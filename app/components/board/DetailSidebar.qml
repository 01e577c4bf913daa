import QtQuick
import Kirt

// Stand-in with the detail panel's interface, until the detail panel joins the board.
Rectangle {
    id: root

    property string nodeId
    property bool showMoveToWorkspace: true

    signal zoomRequested(string nodeId)
    signal closeRequested()
    signal selectNodeRequested(string nodeId)

    color: Theme.card
    border.color: Theme.divider
}
