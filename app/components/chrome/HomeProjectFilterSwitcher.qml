import Kirt

// The board's project filter button.
HomeFilterSwitcher {
    kind: "project"
}
