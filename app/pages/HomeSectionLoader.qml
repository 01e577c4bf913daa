import QtQuick

// A section of the home page that is made while it is wanted (with `keep`, from the first time it
// is wanted on) and loaded by its address, so that a start in another section loads none of its
// types. Its first values come from `initial`, read as it is made; `made` follows, where the
// page binds the rest and connects its signals.
Loader {
    id: root

    property bool wanted: false
    property bool keep: false
    property url address
    property var initial: ({})
    signal made(var section)

    function follow() {
        if (root.wanted && root.source.toString().length === 0)
            root.setSource(root.address, root.initial)
        else if (!root.wanted && !root.keep)
            root.source = ""
    }

    onWantedChanged: root.follow()
    Component.onCompleted: root.follow()
    onLoaded: root.made(root.item)
}
