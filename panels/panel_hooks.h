// The questions the panels ask of the Lisp configuration. Every hook is
// asked through the interpreter of the run; without one (tools, tests of
// the panels alone) no hook is asked and the defaults hold.
#pragma once

#include <string>

namespace panels {

class FileEntry;

namespace hooks {

// True when hidden-file-p is defined, so reading may ask it.
bool hidden_filter_available();
// hidden-file-p of a name and its attribute bits: true leaves it out.
bool hidden_file_p(const std::string& name, unsigned attribute);
// decide-file-color: a dotted pair (fg . bg) of colour numbers 0..15 sets
// the entry's colours; any other answer keeps them. Asked whether or not
// the function is defined, so a missing definition is reported.
void decide_file_color(FileEntry& entry);
// The integer value of default-sort-type; 0 when unbound or nil.
int default_sort_type();
// The value of archive-name-code-page: its text (empty when it is unbound
// or nil), or the Lisp notation of a value that is no string.
struct CodePageSetting {
    std::string text;
    bool is_string = true;
};
CodePageSetting archive_name_code_page();
// archive-p of the nearest existing ancestor; false when the function is
// not defined (nothing is reported then) or answers nil.
bool archive_p(const std::string& base);

}  // namespace hooks
}  // namespace panels
