// The answers of a hook asked for one entry after another, kept where the
// hook's call showed which other entries it would answer the same.
//
// A call that changed nothing (see world_version.h) and handed the name to
// no built-in but string-tail= (see text_trace.h) gives the same answer to
// the same effect for any entry with the same attribute bits whose ending
// tests come out the same, for as long as nothing changes. The kept calls
// form a tree per attribute: each node is a test the call made, with a
// branch per outcome, down to the answer. An entry whose way through the
// tree ends at an answer is not asked; one that leaves it is, and its call
// adds its way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string_view>

#include "lisp/ending_matcher.h"
#include "lisp/text_trace.h"
#include "lisp/world_version.h"

namespace app {

template <typename Answer>
class HookAnswers {
public:
    // The answer for the entry, when a kept call tells it in the world as
    // it is now.
    const Answer* find(std::int32_t attribute, std::string_view name) const {
        if (!current()) return nullptr;
        auto root = roots_.find(attribute);
        const Node* node = root == roots_.end() ? nullptr : root->second.get();
        while (node && !node->answer) {
            auto next = node->next.find(node->test.first_place(name));
            node = next == node->next.end() ? nullptr : next->second.get();
        }
        return node ? &*node->answer : nullptr;
    }

    // Keeps the answer of a call made in world version `version`, which
    // changed nothing and made the traced tests of the name.
    void keep(std::int32_t attribute, std::uint64_t version, const lisp::TextTrace& trace, const Answer& answer) {
        if (trace.seen) return;
        if (version_ != version) {
            roots_.clear();
            nodes_ = 0;
            version_ = version;
        }
        std::unique_ptr<Node>* place = &roots_[attribute];
        for (const lisp::EndingTest& test : trace.tests) {
            if (!*place && !grow(*place)) return;
            Node& node = **place;
            // Where the tree already goes this way it tests the same: the
            // world is the same, and so is everything the call saw.
            if (fresh(node)) node.test = lisp::EndingMatcher(test.endings);
            else if (node.answer || node.test.endings() != test.endings) return;
            place = &node.next[test.outcome];
        }
        if (!*place && !grow(*place)) return;
        if (fresh(**place)) (*place)->answer = answer;
    }

private:
    struct Node {
        lisp::EndingMatcher test;                        // a test node's string-tail=
        std::map<int, std::unique_ptr<Node>> next;       // by the test's outcome
        std::optional<Answer> answer;                    // set on a leaf
    };
    // A hook that tests names in ever new ways keeps no more than this.
    static constexpr std::size_t kMostNodes = 4096;

    bool current() const { return version_ == lisp::world_version(); }
    static bool fresh(const Node& node) { return node.test.endings().empty() && node.next.empty() && !node.answer; }

    // Makes the node at place, when room is left.
    bool grow(std::unique_ptr<Node>& place) {
        if (nodes_ >= kMostNodes) return false;
        place = std::make_unique<Node>();
        ++nodes_;
        return true;
    }

    std::uint64_t version_ = 0;  // never a world version
    std::map<std::int32_t, std::unique_ptr<Node>> roots_;
    std::size_t nodes_ = 0;
};

}  // namespace app
