import Kirt

// The board's tag filter button.
HomeFilterSwitcher {
    kind: "tag"
}
