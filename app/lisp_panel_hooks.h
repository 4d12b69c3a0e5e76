// The panels' questions answered by the Lisp hooks of the init file:
// hidden-file-p, decide-file-color, default-sort-type and archive-p. The
// answers of hidden-file-p and decide-file-color are kept where the call
// showed which other entries they hold for (see hook_answers.h), so a
// directory of many entries, or one read for both panels, asks little.
#pragma once

#include <cstdint>

#include "app/hook_answers.h"
#include "lisp/interpreter.h"
#include "panels/panel_hooks.h"

namespace app {

class LispPanelHooks : public panels::PanelHooks {
public:
    explicit LispPanelHooks(lisp::LispInterpreter& interpreter) : interpreter_(interpreter) {}

    // True when hidden-file-p is defined.
    bool hidden_filter_available() override;
    // hidden-file-p of a name and its attribute bits: true leaves it out.
    bool hidden_file_p(const std::string& name, unsigned attribute) override;
    // decide-file-color: a dotted pair (fg . bg) of colour numbers 0..15
    // sets the entry's colours; any other answer keeps them. Asked whether
    // or not the function is defined, so a missing definition is reported.
    void decide_file_color(panels::FileEntry& entry) override;
    // The integer value of default-sort-type; 0 when unbound or nil.
    int default_sort_type() override;
    // archive-p of the nearest existing ancestor; false when the function
    // is not defined (nothing is reported then) or answers nil.
    bool archive_p(const std::string& base) override;
    // The value of archive-name-code-page (see panels/panel_hooks.h).
    panels::CodePageSetting archive_name_code_page() override;

    // What decide-file-color's answer does to an entry.
    struct Colours {
        bool set = false;  // false: the entry keeps its colours
        int foreground = 0;
        int background = 0;
    };

private:
    // True when the call just made, begun at world version `before`, left
    // nothing behind.
    bool left_nothing(std::uint64_t before) const;

    lisp::LispInterpreter& interpreter_;
    HookAnswers<bool> hidden_answers_;
    HookAnswers<Colours> colour_answers_;
};

}  // namespace app
