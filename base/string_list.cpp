/*
 * Each string lives in its own heap object behind an untyped list node, so this code casts the
 * pointers back and frees them itself.
 */
#include "base/string_list.h"

#include <cassert>
#include <utility>

StringList::StringList() {}

StringList::~StringList() { clear(); }

unsigned StringList::count() const { return strings_.count(); }

const GameString& StringList::at(unsigned i) const {
    assert(i < strings_.count());
    return *static_cast<const GameString*>(strings_.at(i));
}

void StringList::add(const GameString& text) { strings_.pushBack(new GameString(text)); }

void StringList::add(GameString&& text) { strings_.pushBack(new GameString(std::move(text))); }

void StringList::clear() {
    // From index 0 on, node by node.
    for (ListNode* node = strings_.head(); node; node = node->next)
        delete static_cast<GameString*>(node->data);
    // Until this line the nodes still hold pointers to deleted strings.
    strings_.clear();
}
