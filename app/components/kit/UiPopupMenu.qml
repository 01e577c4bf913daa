import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The one popup menu of the app: a card with a border and the overlay shadow, its entries in a
// column. It is driven by keyboard as the toolkit's menus are: Down and Up move through the
// entries (wrapping at the ends), Enter or Return runs the current one, Escape closes, and the
// focus goes back to where it was. An entry is any button among the entries; one that should
// close the menu calls close() itself. Menus never count as dialogs.
Popup {
    id: root

    property real radius: 12
    property color borderColor: Theme.divider
    property real borderWidth: 1
    property color backgroundColor: Theme.card
    property color shadowColor: Theme.overlayShadow.color
    default property alias entries: column.data
    // True from the first opening on. Entries made from a model wait for it
    // (`model: menu.made ? entries : []`): a page holds many closed menus, and their rows would
    // otherwise all be made with it.
    readonly property bool made: root._made

    property bool _made: false
    property Item _returnFocus: null

    // The enabled, visible buttons among the entries, top to bottom.
    function menuEntries() {
        const found = [];
        const walk = item => {
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i];
                if (!child.visible)
                    continue;
                if (typeof child.clicked === "function" && child.focusPolicy !== undefined) {
                    if (child.enabled)
                        found.push(child);
                } else {
                    walk(child);
                }
            }
        };
        walk(column);
        return found;
    }
    // The entry the keyboard is on; -1 before the first arrow key.
    function currentIndex() {
        const list = root.menuEntries();
        for (let i = 0; i < list.length; ++i)
            if (list[i].activeFocus)
                return i;
        return -1;
    }

    padding: 0
    // Kept inside the window, so a menu opened at the foot of the rail moves up.
    margins: 8
    topPadding: 6
    bottomPadding: 6
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    onAboutToShow: {
        root._made = true;
        root._returnFocus = root.parent ? root.parent.Window.activeFocusItem : null;
    }
    onOpened: column.forceActiveFocus()
    onClosed: {
        const previous = root._returnFocus;
        root._returnFocus = null;
        if (previous && previous.visible)
            previous.forceActiveFocus();
    }

    contentItem: Column {
        id: column
        objectName: "menuEntries"
        width: root.availableWidth
        focus: true

        Keys.onPressed: event => {
            const list = root.menuEntries();
            const current = root.currentIndex();
            if (event.key === Qt.Key_Down || event.key === Qt.Key_Up) {
                if (list.length === 0)
                    return;
                const next = event.key === Qt.Key_Down ? (current + 1) % list.length
                                                       : (current <= 0 ? list.length - 1 : current - 1);
                list[next].forceActiveFocus(Qt.TabFocusReason);
                event.accepted = true;
            } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                if (current >= 0) {
                    list[current].clicked();
                    event.accepted = true;
                }
            }
        }
    }

    background: Rectangle {
        color: root.backgroundColor
        radius: root.radius
        border.width: root.borderWidth
        border.color: root.borderColor

        UiShadow {
            z: -1
            anchors.fill: parent
            radius: root.radius
            color: root.shadowColor
            offsetY: Theme.overlayShadow.offsetY
            blur: Theme.overlayShadow.blur
        }
    }
}
