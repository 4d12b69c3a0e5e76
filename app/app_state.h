// The state of the running program: its windows, its panels and the layout
// they were made from. One instance per run.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "panels/panel_set.h"
#include "screen/window_handle.h"

namespace app {

constexpr int kWindowCount = 20;
// Window numbers of the four windows start-up makes.
constexpr int kLeftPanelWindow = 0;
constexpr int kRightPanelWindow = 1;
constexpr int kBackgroundWindow = 2;
constexpr int kMessageWindow = 3;

struct AppState {
    std::array<std::unique_ptr<screen::Window>, kWindowCount> window_table;
    panels::PanelSet panel_set;
    int active_panel = 0;
    int layout_columns = 80;
    int layout_rows = 25;
    bool quit = false;
    std::string exe_directory;  // with a trailing '/', or empty

    // The panel the commands act on, or null before start-up made them.
    panels::Directory* active() { return panel_set.panels[active_panel].get(); }
    panels::Directory* other() { return panel_set.panels[1 - active_panel].get(); }
};

AppState& app_state();

}  // namespace app
