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
    // With `early`, a section not yet wanted has its types read in the loader's thread as the
    // page is made, beside the page's first frame, so that making it later waits for none of them.
    property bool early: false
    property Component _earlyTypes: null
    signal made(var section)

    function follow() {
        if (root.wanted && root.source.toString().length === 0)
            root.setSource(root.address, root.initial)
        else if (!root.wanted && !root.keep)
            root.source = ""
    }

    onWantedChanged: root.follow()
    Component.onCompleted: {
        if (root.early && !root.wanted)
            root._earlyTypes = Qt.createComponent(root.address, Component.Asynchronous)
        root.follow()
    }
    onLoaded: root.made(root.item)
}
