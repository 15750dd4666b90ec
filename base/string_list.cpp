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
    for (unsigned i = 0; i < strings_.count(); ++i) delete static_cast<GameString*>(strings_.at(i));
    strings_.clear();
}
