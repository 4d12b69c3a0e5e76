// The questions the panels ask of the configuration, as a small interface:
// the panels know nothing of what answers them. The running program answers
// them with the Lisp hooks of its init file (app/lisp_panel_hooks.h), given
// to each panel it makes; a panel given none (tools, tests of the panels
// alone) asks no hook and the defaults hold.
#pragma once

#include <string>

namespace panels {

class FileEntry;

// The value of archive-name-code-page: its text (empty when it is unbound
// or nil), or the Lisp notation of a value that is no string.
struct CodePageSetting {
    std::string text;
    bool is_string = true;
};

class PanelHooks {
public:
    virtual ~PanelHooks() = default;
    // True when there is a hidden-file filter, so reading may ask it.
    virtual bool hidden_filter_available() = 0;
    // The filter's answer for a name and its attribute bits: true leaves it out.
    virtual bool hidden_file_p(const std::string& name, unsigned attribute) = 0;
    // Sets the entry's colours, or leaves them.
    virtual void decide_file_color(FileEntry& entry) = 0;
    // The sort type a new panel starts with.
    virtual int default_sort_type() = 0;
    // True when the nearest existing ancestor `base` of a path is an
    // archive to be shown as an archive panel.
    virtual bool archive_p(const std::string& base) = 0;
    // The code page of archive member names stored without a UTF-8 flag.
    virtual CodePageSetting archive_name_code_page() = 0;
};

// The hooks of a panel given none: a set that asks nothing (no filter,
// colours kept, sort type 0, no archives, the default code page). It keeps
// no state, so one serves the whole process.
PanelHooks& no_hooks();

}  // namespace panels
