/*
 * Answers every question with a fixed default, through one stateless object that no_hooks builds
 * on its first call and returns by reference each time.
 */
#include "panels/panel_hooks.h"

namespace panels {

namespace {

class NoHooks : public PanelHooks {
public:
    bool hidden_filter_available() override { return false; }
    bool hidden_file_p(const std::string&, unsigned) override { return false; }
    void decide_file_color(FileEntry&) override {}
    int default_sort_type() override { return 0; }
    bool archive_p(const std::string&) override { return false; }
    // Empty text with is_string true, as for an unbound variable.
    CodePageSetting archive_name_code_page() override { return {}; }
};

}  // namespace

PanelHooks& no_hooks() {
    static NoHooks none;
    return none;
}

}  // namespace panels
