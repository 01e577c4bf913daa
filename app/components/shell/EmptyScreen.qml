import QtQuick

// Stands in for a routed screen the app does not have: the page colour of the root shows.
Item {
}
