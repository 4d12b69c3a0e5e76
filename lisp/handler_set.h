// The handlers of some families of built-ins, for asking of one handler
// whether it belongs: sorted once, then a binary search instead of a walk
// through every family for each of the two hundred rows of the registry.
#pragma once

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <span>
#include <vector>

#include "lisp/builtin.h"

namespace lisp {

class HandlerSet {
public:
    HandlerSet(std::initializer_list<std::span<const BuiltinEntry>> families) {
        for (auto family : families)
            for (const BuiltinEntry& row : family) handlers_.push_back(row.handler);
        std::sort(handlers_.begin(), handlers_.end(), std::less<Handler>{});
    }

    bool contains(Handler handler) const {
        return std::binary_search(handlers_.begin(), handlers_.end(), handler, std::less<Handler>{});
    }

private:
    std::vector<Handler> handlers_;
};

}  // namespace lisp
