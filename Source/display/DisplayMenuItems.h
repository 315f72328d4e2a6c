#pragma once

// The item IDs of the graph's pop-up menus. A menu reports 0 when it was
// dismissed, so no item uses it.
namespace displaymenu
{
    // A filter edge's menu.
    enum class EdgeItem : int
    {
        reset = 1,
        showCurves = 2,
        linkFilters = 3,
        editFrequency = 4,
        showBandCentres = 5,
        slope12 = 100, // slope index 0 ...
        slope24 = 101,
        slope36 = 102,
        slope48 = 103  // ... slope index 3
    };

    // The threshold line's menu.
    enum class ThresholdItem : int
    {
        resetThreshold = 1,
        flat = 200,
        pinkTilt = 201,
        showBandCentres = 202
    };

    // The bias bell's menu.
    enum class BellItem : int
    {
        editFrequency = 1,
        editGain = 2,
        editQ = 3,
        resetBell = 13,
        showCurves = 20
    };

    template <typename Item>
    constexpr int idOf (Item item) noexcept { return static_cast<int> (item); }
} // namespace displaymenu
